// The sample-sheet page for every reader: a keyboard, a screen reader, a
// phone, forced and dark colours and a first visit. The report is the core's
// one HTML, shown in the page's frame.
import { readFileSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { projectRoot } from './fixtures.js';
import { test, expect, sheets, header, file } from './samples_fixtures.js';

const require = createRequire(import.meta.url);
const exampleSheet = join(projectRoot, 'docs', 'example-sheet.csv');
// Set to a folder to keep pictures of the phone's report and the chart in
// forced colours (the README's are made so).
const pictures = process.env.RADON_DOCS_SCREENSHOTS;

// The report's frame once its chart is there (the frame loads lazily: it is
// brought into view first).
async function reportFrame(page) {
  await expect(page.locator('#ReportSection')).toBeVisible();
  await page.locator('#Report').scrollIntoViewIfNeeded();
  const frame = await (await page.locator('#Report').elementHandle()).contentFrame();
  await frame.waitForSelector('svg.chart');
  return frame;
}

// WCAG's contrast ratio of two computed colours ("rgb(…)" or "rgba(…)").
function channels(color) {
  const numbers = color.match(/[\d.]+/g);
  if (!numbers) throw new Error(`not a colour: ${color}`);
  return numbers.slice(0, 3).map(Number);
}
function luminance(color) {
  const [r, g, b] = channels(color).map((value) => {
    const c = value / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
function contrast(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

test.describe('print report', () => {
  // A stand-in print() in the report's frame counts the presses that reach it.
  test.beforeEach(async ({ page }) => {
    await page.addInitScript(() => {
      if (window !== window.top) {
        window.print = () => { window.top.printed = (window.top.printed ?? 0) + 1; };
      }
    });
  });
  const cases = [
    ['before the frame has loaded', async () => {}],
    ['after the frame has loaded by itself', async (page) => { await reportFrame(page); }],
    ['after the level changed the report', async (page) => {
      await reportFrame(page);
      await page.fill('#ReferenceLevel', '1');
      await expect(page.frameLocator('#Report').locator('body')).toContainText('Reference level: 1 Bq/L');
    }],
  ];
  for (const [when, before] of cases) {
    test(`prints once on the first press ${when}`, async ({ page }) => {
      await page.setInputFiles('#SampleSheet', join(sheets, 'windows1252.csv'));
      await expect(page.locator('#PrintReport')).toBeEnabled();
      await before(page);
      await page.click('#PrintReport');
      await expect.poll(() => page.evaluate(() => window.printed ?? 0)).toBe(1);
      await page.waitForTimeout(300);
      expect(await page.evaluate(() => window.printed)).toBe(1);
    });
  }
});

test.describe('a long report', () => {
  // Beyond what the page lays out at once on its own thread.
  async function chooseLong(page) {
    let long = header;
    for (let row = 0; row < 300; row++) long += `S${row},100,130,1,${row % 30},${1000 + row}\n`;
    await page.setInputFiles('#SampleSheet', file('long.csv', long));
    await expect(page.locator('#SheetStatus')).toHaveText('long.csv: 300 samples, 0 failed.');
    await page.locator('#Report').scrollIntoViewIfNeeded();
    // A sandboxed frame with scripts (its own one) but no access to the
    // page, nor the page to it (so the browser lays it out apart); readers
    // reach it.
    await expect(page.locator('#Report')).toHaveAttribute('sandbox', 'allow-scripts allow-modals');
    await expect(page.frameLocator('#Report').locator('tr.sample')).toHaveCount(300);
    expect(await page.locator('#Report').evaluate((frame) => frame.contentDocument)).toBeNull();
  }

  test('is laid out apart from the page, and prints once on the first press', async ({ page }) => {
    // The frame is of another origin: its print() tells the page by a message.
    await page.addInitScript(() => {
      if (window !== window.top) window.print = () => window.top.postMessage('printed', '*');
    });
    await page.evaluate(() => {
      window.addEventListener('message', (event) => { if (event.data === 'printed') window.printed = (window.printed ?? 0) + 1; });
    });
    await chooseLong(page);
    expect((await page.locator('#Report').boundingBox()).height).toBeLessThan(page.viewportSize().height);
    // By the keyboard: a mouse's click right after a scroll can reach the
    // browser before it knows where the sandboxed frame has moved.
    await page.focus('#PrintReport');
    await page.keyboard.press('Enter');
    await expect.poll(() => page.evaluate(() => window.printed ?? 0)).toBe(1);
    await page.waitForTimeout(300);
    expect(await page.evaluate(() => window.printed)).toBe(1);
    await expect(page.frameLocator('#Report').locator('tr.sample')).toHaveCount(300);
  });

  test('reached by the keyboard, is the keys\' to scroll through, in its frame', async ({ page }) => {
    await chooseLong(page);
    await page.focus('#ResultsScroller');
    await page.keyboard.press('Tab');
    await expect.poll(() => page.evaluate(() => document.activeElement?.id)).toBe('Report');
    // It stays apart, its frame as high as before; the keys scroll the frame.
    await expect(page.locator('#Report')).toHaveAttribute('sandbox', /allow-scripts/);
    expect((await page.locator('#Report').boundingBox()).height).toBeLessThan(page.viewportSize().height);
    const frame = await (await page.locator('#Report').elementHandle()).contentFrame();
    await page.keyboard.press('PageDown');
    await expect.poll(() => frame.evaluate(() => window.scrollY)).toBeGreaterThan(0);
  });
});

test('the report frame shows a focus ring when the keyboard reaches it', async ({ page }) => {
  await page.setInputFiles('#SampleSheet', join(sheets, 'windows1252.csv'));
  await reportFrame(page);
  await page.focus('#PrintReport');
  let reached = false;
  // Past the report's fields, which lie between the button and the frame.
  for (let i = 0; i < 20 && !reached; i++) {
    await page.keyboard.press('Tab');
    reached = await page.evaluate(() => ['Report', 'ReportFrame'].includes(document.activeElement?.id));
  }
  expect(reached, 'Tab reaches the frame or its wrapper').toBe(true);
  // The ring is the frame's or its wrapper's: a solid line of 2 px or more
  // that stands out from the page.
  const ring = await page.evaluate(() => {
    const frame = document.getElementById('Report');
    const page = getComputedStyle(document.body).backgroundColor;
    return [frame, frame.parentElement].map((element) => {
      const style = getComputedStyle(element);
      return { style: style.outlineStyle, width: parseFloat(style.outlineWidth), color: style.outlineColor, page };
    });
  });
  const shown = ring.find((outline) => outline.style !== 'none' && outline.width >= 2);
  expect(shown, JSON.stringify(ring)).toBeDefined();
  expect(contrast(shown.color, shown.page === 'rgba(0, 0, 0, 0)' ? 'rgb(240, 240, 240)' : shown.page))
    .toBeGreaterThanOrEqual(3);
});

test.describe('the report fits the width it is shown at', () => {
  for (const viewport of [{ width: 360, height: 740 }, { width: 768, height: 1024 }]) {
    test.describe(`${viewport.width} px wide`, () => {
      test.use({ viewport });
      test('nothing of the report lies outside its frame, and it prints on A4 as before', async ({ page }) => {
        await page.setInputFiles('#SampleSheet', exampleSheet);
        const frame = await reportFrame(page);
        const measure = () => frame.evaluate(() => {
          const root = document.documentElement;
          let right = 0;
          for (const element of document.body.querySelectorAll('*')) {
            right = Math.max(right, element.getBoundingClientRect().right);
          }
          const standing = [...document.querySelectorAll('tr.sample td:last-child')]
            .map((cell) => cell.getBoundingClientRect().right);
          return { scroll: root.scrollWidth, width: root.clientWidth, right, standing,
                   table: getComputedStyle(document.querySelector('table')).display };
        });
        const shown = await measure();
        expect(shown.scroll, JSON.stringify(shown)).toBeLessThanOrEqual(shown.width);
        expect(shown.right).toBeLessThanOrEqual(shown.width);
        expect(shown.standing).toHaveLength(8);
        for (const right of shown.standing) expect(right).toBeLessThanOrEqual(shown.width);
        // The frame is as tall as the report: nothing to scroll inside it.
        const frameBox = await page.locator('#Report').boundingBox();
        expect(frameBox.x + frameBox.width).toBeLessThanOrEqual(viewport.width);
        const tall = await frame.evaluate(() => document.documentElement.scrollHeight);
        expect(frameBox.height).toBeGreaterThanOrEqual(tall);
        expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(viewport.width);
        if (pictures && viewport.width === 360) {
          mkdirSync(pictures, { recursive: true });
          await page.locator('#Report').screenshot({ path: join(pictures, 'sample-report-phone.png') });
        }
        // On paper the table is a table again.
        await page.emulateMedia({ media: 'print' });
        expect((await measure()).table).toBe('table');
      });
    });
  }
});

test.describe('colours of the report and the page', () => {
  const schemes = [
    // A high-contrast theme: dark, as the one that broke the chart, and light.
    { name: 'dark forced colours', media: { forcedColors: 'active', colorScheme: 'dark' }, dark: true },
    { name: 'light forced colours', media: { forcedColors: 'active', colorScheme: 'light' }, dark: false },
    { name: 'a dark preference', media: { colorScheme: 'dark' }, dark: true },
    { name: 'a light preference', media: { colorScheme: 'light' }, dark: false },
  ];
  for (const scheme of schemes) {
    test(`under ${scheme.name} the chart's text and marks stand out and differ in shape`, async ({ page }) => {
      await page.emulateMedia(scheme.media);
      // Above, near and below 100 Bq/L.
      await page.setInputFiles('#SampleSheet', file('three.csv', `${header.trimEnd()},u_displayed_concentration_bq_m3\n`
        + 'hoch,100,130,1,22,150000,5 %\nnah,100,130,1,22,65000,20 %\ntief,100,130,1,22,1000,5 %\n'));
      const frame = await reportFrame(page);
      const seen = await frame.evaluate(() => {
        const style = (element) => getComputedStyle(element);
        const all = (selector) => [...document.querySelectorAll(selector)];
        return {
          background: style(document.documentElement).backgroundColor,
          bodyText: style(document.body).color,
          texts: all('svg.chart text').map((text) => ({ what: `text ${text.className.baseVal} ${text.textContent}`, color: style(text).fill })),
          strokes: all('svg.chart .bar, svg.chart .level').map((line) => ({ what: `line ${line.className.baseVal}`, color: style(line).stroke })),
          marks: all('svg.chart .mark').map((mark) => {
            const point = mark.querySelector('.point');
            const d = point.getAttribute('d');
            const [x, y] = d.match(/-?[\d.]+/g).map(Number);
            // The shape apart from where it stands.
            const shape = d.replace(/^M\s*-?[\d.]+[ ,]-?[\d.]+/, `M${0} ${0}`);
            return { standing: mark.classList[1], color: style(point).fill, shape, x, y };
          }),
          legend: all('.legend i').map((symbol) => ({ standing: symbol.className, text: symbol.textContent, color: style(symbol).color })),
          cells: all('td.above, td.below, td.unclear').map((cell) => ({ what: cell.className, color: style(cell).color })),
        };
      });
      expect(luminance(seen.background) < 0.2, `${seen.background} dark`).toBe(scheme.dark);
      expect(contrast(seen.bodyText, seen.background)).toBeGreaterThanOrEqual(4.5);
      for (const text of [...seen.texts, ...seen.cells]) {
        expect.soft(contrast(text.color, seen.background), text.what).toBeGreaterThanOrEqual(4.5);
      }
      for (const mark of [...seen.strokes, ...seen.marks, ...seen.legend]) {
        expect.soft(contrast(mark.color, seen.background), JSON.stringify(mark)).toBeGreaterThanOrEqual(3);
      }
      // One shape per standing, a different one for each, in the chart and
      // the legend alike.
      const shapes = Object.fromEntries(seen.marks.map((mark) => [mark.standing, mark.shape]));
      expect(Object.keys(shapes).sort()).toEqual(['above', 'below', 'unclear']);
      expect(new Set(Object.values(shapes)).size).toBe(3);
      const symbols = Object.fromEntries(seen.legend.map((symbol) => [symbol.standing, symbol.text]));
      expect(Object.keys(symbols).sort()).toEqual(['above', 'below', 'unclear']);
      expect(new Set(Object.values(symbols)).size).toBe(3);
      if (pictures && scheme.media.forcedColors && scheme.dark) {
        mkdirSync(pictures, { recursive: true });
        await page.locator('#Report').screenshot({ path: join(pictures, 'sample-report-forced-colours.png') });
      }

      // The page around it follows the same scheme, its standings as clear.
      const around = await page.evaluate(() => ({
        background: getComputedStyle(document.documentElement).backgroundColor,
        text: getComputedStyle(document.body).color,
        table: getComputedStyle(document.getElementById('ResultsScroller')).backgroundColor,
        cells: [...document.querySelectorAll('#Results td')].map((cell) => ({ what: cell.className, color: getComputedStyle(cell).color })),
      }));
      expect(luminance(around.background) < 0.2, `${around.background} dark`).toBe(scheme.dark);
      expect(contrast(around.text, around.background)).toBeGreaterThanOrEqual(4.5);
      for (const cell of around.cells) {
        expect.soft(contrast(cell.color, around.table), cell.what).toBeGreaterThanOrEqual(4.5);
      }
    });
  }
});

test.describe('an invalid reference level', () => {
  const orders = [
    ['typed before the sheet is chosen', true],
    ['typed after the sheet is shown', false],
  ];
  for (const [when, levelFirst] of orders) {
    test(`${when}: its error beside it, no results claimed, the buttons as what is shown`, async ({ page }) => {
      const where = async () => Object.fromEntries(await Promise.all(['SampleSheet', 'PrintReport', 'DownloadResults']
        .map(async (id) => [id, (await page.locator(`#${id}`).boundingBox()).y])));
      const before = await where();
      const level = page.locator('#ReferenceLevel');
      if (levelFirst) await level.fill('hoch');
      await page.setInputFiles('#SampleSheet', join(sheets, 'windows1252.csv'));
      if (!levelFirst) {
        await expect(page.locator('#Results tbody tr')).toHaveCount(2);
        await level.fill('hoch');
      }
      const error = page.locator('#ReferenceLevelError');
      await expect(error).toContainText('\'hoch\'');
      await expect(page.locator('#SheetStatus')).toContainText('reference level');
      await expect(page.locator('#SheetStatus')).not.toContainText('0 failed');
      await expect(page.locator('#ResultsSection')).toBeHidden();
      await expect(page.locator('#ReportSection')).toBeHidden();
      await expect(page.locator('#DownloadResults')).toBeDisabled();
      await expect(page.locator('#PrintReport')).toBeDisabled();
      // Beside the level, and nothing else moves.
      const errorBox = await error.boundingBox();
      const levelBox = await level.boundingBox();
      expect(Math.abs(errorBox.y - levelBox.y)).toBeLessThan(levelBox.height + 24);
      expect(await where()).toEqual(before);

      await level.fill('2.5');
      await expect(page.locator('#SheetStatus')).toHaveText('windows1252.csv: 2 samples, 0 failed.');
      await expect(error).toBeHidden();
      await expect(page.locator('#Results tbody td.standing')).toHaveText(['below', 'above']);
      await expect(page.locator('#ReportSection')).toBeVisible();
      await expect(page.locator('#DownloadResults')).toBeEnabled();
      await expect(page.locator('#PrintReport')).toBeEnabled();
    });
  }
});

test.describe('accessibility of the report', () => {
  test.use({ bypassCSP: true });
  for (const scheme of ['light', 'dark']) {
    test(`an automated audit of the report document finds no violation (${scheme})`, async ({ page }) => {
      await page.emulateMedia({ colorScheme: scheme });
      await page.setInputFiles('#SampleSheet', file('mixed.csv', `${header}W1,100,130,1,22,1000\nW2,abc,130,1,22,1000\n`));
      const frame = await reportFrame(page);
      await frame.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
      const results = await frame.evaluate(async () => window.axe.run(document));
      expect(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`)).toEqual([]);
      // A reader jumps from heading to heading within the main part.
      const headings = await frame.locator('main h1, main h2').allTextContents();
      expect(headings).toEqual(['Radon in water: sample results', 'Results', 'Chart', 'Rows that failed']);
    });
  }
});

test.describe('accessibility of a first visit and of the help page', () => {
  test.use({ bypassCSP: true });
  for (const scheme of ['light', 'dark']) {
    for (const address of ['samples.html', 'help.html']) {
      test(`an automated audit of ${address} finds no violation (${scheme})`, async ({ page }) => {
        await page.emulateMedia({ colorScheme: scheme });
        await page.goto(new URL(address, page.url()).href);
        if (address === 'samples.html') await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
        await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
        const results = await page.evaluate(async () => window.axe.run());
        expect(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`)).toEqual([]);
      });
    }
  }
});

test('a first visit: what a sheet holds, an example to try, and help, offline too', async ({ page, context }) => {
  // The columns the manual names are the ones the page names.
  const manual = readFileSync(join(projectRoot, 'cli', 'radon-in-water-cli.1'), 'utf8');
  const named = (after, until) => {
    const part = manual.slice(manual.indexOf(after), manual.indexOf(until, manual.indexOf(after)));
    return [...part.matchAll(/^\.IR? ([a-z0-9_]+)/gm)].map((match) => match[1]);
  };
  const required = named('Required:', 'Optional:');
  const optional = named('Optional:', 'Every other column');
  expect(required).toHaveLength(6);
  expect(optional.length).toBeGreaterThan(5);
  const intro = page.locator('#Intro');
  await expect(intro).toBeVisible();
  for (const column of required) await expect(intro.locator('.required code', { hasText: column })).toHaveCount(1);
  // Whole names: background_concentration_bq_m3 is within its u_ column's.
  for (const column of optional) await expect(intro.locator('.optional code', { hasText: new RegExp(`^${column}$`) })).toHaveCount(1);

  // The example as a download is the README's file.
  const link = page.locator('#ExampleDownload');
  const fetched = await page.evaluate(async (href) => {
    const response = await fetch(href);
    return { ok: response.ok, text: await response.text() };
  }, await link.evaluate((a) => a.href));
  expect(fetched.ok).toBe(true);
  expect(fetched.text).toBe(readFileSync(exampleSheet, 'utf8'));
  expect(await link.getAttribute('download')).toBe('example-sheet.csv');

  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  await page.reload();
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  await context.setOffline(true);
  await page.reload();
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  // One click tries it.
  await page.click('#TryExample');
  await expect(page.locator('#SheetStatus')).toHaveText('example-sheet.csv: 8 samples, 0 failed.');
  await expect(page.locator('#Results tbody tr')).toHaveCount(8);
  await expect((await reportFrame(page)).locator('tr.sample')).toHaveCount(8);

  // Help: the manual's content, on the site and offline.
  await page.click('#HelpLink');
  await expect(page).toHaveURL(/help\.html/);
  await expect(page.locator('h1')).toBeVisible();
  const help = page.locator('main');
  for (const column of [...required, ...optional]) await expect(help).toContainText(column);
  for (const option of ['--report', '--reference-level', '--decimal-separator', 'evaluate', 'show']) {
    await expect(help).toContainText(option);
  }
  await page.click('#SampleSheetsLink');
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  await context.setOffline(false);
});

test('the status region is never inside what is marked busy', async ({ page }) => {
  let long = header;
  for (let row = 0; row < 3000; row++) long += `S${row},100,130,1,${row % 30},${1000 + row}\n`;
  const busyOverStatus = () => page.evaluate(() => {
    const status = document.getElementById('SheetStatus');
    return { busy: document.querySelectorAll('[aria-busy="true"]').length,
             overStatus: [...document.querySelectorAll('[aria-busy="true"]')].some((element) => element.contains(status)),
             status: status.textContent };
  });
  expect((await busyOverStatus()).overStatus).toBe(false);
  await page.setInputFiles('#SampleSheet', file('long.csv', long));
  const seen = [];
  while (await page.locator('#EvaluationProgress').isVisible()) seen.push(await busyOverStatus());
  // The results are marked busy while the status tells what goes on.
  expect(seen.some((state) => state.busy > 0 && /^(Evaluating|Showing) long\.csv…$/.test(state.status)),
    JSON.stringify(seen.slice(0, 3))).toBe(true);
  for (const state of seen) expect(state.overStatus).toBe(false);
  await expect(page.locator('#SheetStatus')).toHaveText('long.csv: 3000 samples, 0 failed.');
  expect((await busyOverStatus()).busy).toBe(0);
});
