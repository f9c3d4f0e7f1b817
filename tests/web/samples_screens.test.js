// The sample-sheet page and its report on every screen and at every size: a
// phone, a portrait tablet, a desktop at 200 % zoom; long reports by
// keyboard and without a freeze; sheets beyond what a report shows.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { projectRoot, commandLine } from './fixtures.js';
import { test, expect, header, file } from './samples_fixtures.js';

const exampleSheet = join(projectRoot, 'docs', 'example-sheet.csv');

// Where the labels and the values of a narrow report's cells stand: each
// labelled cell's label (its ::before, as wide as the label column: the
// text the style gives it, and the heading of its column) and the box of
// every piece of its content (each text and element), from
// getBoundingClientRect. The sample's own cell, first in its row, heads the
// sample's block and has no label.
function cellPlaces() {
  const headings = [...document.querySelectorAll('table.results thead th')].map((th) => th.textContent);
  const places = [];
  for (const cell of document.querySelectorAll('tr.sample td:not(:first-child)')) {
    const box = cell.getBoundingClientRect();
    const style = getComputedStyle(cell);
    const label = getComputedStyle(cell, '::before');
    const labelLeft = box.left + parseFloat(style.paddingLeft);
    const labelRight = labelLeft + parseFloat(label.width);
    const pieces = [];
    for (const node of cell.childNodes) {
      if (node.nodeType === Node.TEXT_NODE && !node.textContent.trim()) continue;
      const range = document.createRange();
      range.selectNode(node);
      for (const rect of range.getClientRects()) {
        if (rect.width > 0) pieces.push({ text: node.textContent.trim(), left: rect.left, right: rect.right });
      }
    }
    // The label's text as the style gives it: a CSS string, quoted.
    const text = label.content.startsWith('"') ? JSON.parse(label.content) : label.content;
    places.push({ label: text, heading: headings[cell.cellIndex], labelLeft, labelRight, right: box.right, pieces });
  }
  return places;
}

function expectColumns(places, where) {
  expect(places.length, where).toBeGreaterThan(20);
  for (const place of places) {
    // Each line labelled with its column's heading.
    expect(place.label, where).toBe(place.heading);
    // A label column of some width, the same for every cell.
    expect(place.labelRight - place.labelLeft, `${where}: ${place.label}`).toBeGreaterThan(40);
    expect(Math.abs(place.labelRight - places[0].labelRight), `${where}: ${place.label}`).toBeLessThan(1);
    for (const piece of place.pieces) {
      const what = `${where}: "${piece.text}" under ${place.label}`;
      expect.soft(piece.left, what).toBeGreaterThanOrEqual(place.labelRight);
      expect.soft(piece.right, what).toBeLessThanOrEqual(place.right + 0.5);
    }
  }
}

const screens = [
  { name: 'a phone', viewport: { width: 360, height: 740 } },
  { name: 'a portrait tablet', viewport: { width: 768, height: 1024 } },
  // A desktop of 1280 px at 200 % zoom: half as many CSS pixels, each two
  // of the screen's.
  { name: 'a desktop at 200 % zoom', viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 },
];

for (const screen of screens) {
  test.describe(`on ${screen.name}`, () => {
    test.use({ viewport: screen.viewport, deviceScaleFactor: screen.deviceScaleFactor ?? 1 });
    test('every label of the report stands in the label column and every value in the value column',
      async ({ page }) => {
        await page.setInputFiles('#SampleSheet', exampleSheet);
        await expect(page.locator('#ReportSection')).toBeVisible();
        await page.locator('#Report').scrollIntoViewIfNeeded();
        const frame = await (await page.locator('#Report').elementHandle()).contentFrame();
        await frame.waitForSelector('svg.chart');
        expectColumns(await frame.evaluate(cellPlaces), 'the page\'s report');
        // Text a reader can read on the screen: 12 px or more in every cell.
        const sizes = await frame.evaluate(() => [...document.querySelectorAll('tr.sample td')]
          .map((cell) => parseFloat(getComputedStyle(cell).fontSize)));
        expect(Math.min(...sizes)).toBeGreaterThanOrEqual(12);
      });
  });
}

test.describe('the command line\'s report on a phone', () => {
  test.use({ viewport: { width: 360, height: 740 } });
  test('has its labels and values in their columns too', async ({ page }) => {
    const folder = mkdtempSync(join(tmpdir(), 'radon-narrow-'));
    try {
      const report = join(folder, 'report.html');
      execFileSync(commandLine(), ['evaluate', exampleSheet, '-o', join(folder, 'results.csv'), '--report', report],
        { env: { TZ: 'UTC' } });
      await page.setContent(readFileSync(report, 'utf8'));
      expectColumns(await page.evaluate(cellPlaces), 'the command line\'s report');
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

// A sheet of `count` samples, above, near and below the level.
function longSheet(count) {
  let text = header;
  for (let row = 0; row < count; row++) text += `S${row},100,130,1,${row % 30},${1000 + (row % 97) * 1000}\n`;
  return file('long.csv', text);
}

// The report's frame by the keyboard: Tab from the table reaches it.
async function tabToReport(page) {
  await page.locator('#Report').scrollIntoViewIfNeeded();
  await page.focus('#ResultsScroller');
  await page.keyboard.press('Tab');
}

test('the page\'s policy admits the long report frame\'s one script by its hash', () => {
  const source = readFileSync(join(projectRoot, 'web', 'samples_report.js'), 'utf8');
  // The script as the module's string concatenation makes it.
  const script = source.match(/const FrameScript = ([\s\S]*?);\n/)[1].split(/"\s*\+\s*"/).join('').slice(1, -1);
  const hash = createHash('sha256').update(script).digest('base64');
  expect(readFileSync(join(projectRoot, 'web', 'samples.html'), 'utf8')).toContain(`'sha256-${hash}'`);
});

test.describe('a long report', () => {
  // A print() in the report's frame that tells the page it was called (the
  // page is open already: the frames are to come).
  test.beforeEach(async ({ page }) => {
    await page.addInitScript(() => {
      if (window !== window.top) window.print = () => window.top.postMessage('printed', '*');
    });
    await page.evaluate(() => {
      window.addEventListener('message', (event) => { if (event.data === 'printed') window.printed = (window.printed ?? 0) + 1; });
    });
  });

  // In the report's frame: the last sample of a long report's lines, its
  // name and where its line stands in the frame's view.
  const lastSampleBox = () => {
    const groups = document.querySelectorAll('pre.lines');
    const text = groups[groups.length - 1].firstChild;
    const lines = text.data.trimEnd().split('\n');
    const first = lines[lines.length - 2];
    const sample = first.slice(1, first.indexOf('\u2069'));
    const range = document.createRange();
    const at = text.data.lastIndexOf(first);
    range.setStart(text, at);
    range.setEnd(text, at + first.length);
    const { top, bottom } = range.getBoundingClientRect();
    return { sample, shown: top >= 0 && bottom <= window.innerHeight, top };
  };

  test('a keyboard user reaches the last of 3,000 samples with PageDown and End', async ({ page }) => {
    test.setTimeout(120_000);
    await page.setInputFiles('#SampleSheet', longSheet(3000));
    await expect(page.locator('#SheetStatus')).toHaveText('long.csv: 3000 samples, 0 failed.', { timeout: 60_000 });
    await tabToReport(page);
    const report = page.frameLocator('#Report');
    // A report this long writes its results as lines of text, the last
    // sample's in the last group.
    await expect(report.locator('pre.lines').last()).toContainText('\u2068S2999\u2069', { timeout: 30_000 });
    // Reached before it was filled, the frame keeps the focus.
    // Whether the report's last sample is on the screen: within the frame's
    // view and the frame within the page's.
    const lastInView = async () => {
      const frame = await (await page.locator('#Report').elementHandle()).contentFrame();
      const inFrame = await frame.evaluate(lastSampleBox);
      const box = await page.locator('#Report').boundingBox();
      const onScreen = box.y + inFrame.top >= 0 && box.y + inFrame.top < page.viewportSize().height;
      return inFrame.shown && onScreen && inFrame.sample === 'S2999';
    };
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('Report');
    expect(await lastInView()).toBe(false);
    const frame = await (await page.locator('#Report').elementHandle()).contentFrame();
    const scrolled = () => frame.evaluate(() => window.scrollY);
    // Until a key's scroll has come to rest: a press while the browser still
    // animates the one before lands further on.
    const settled = () => frame.evaluate(() => new Promise((done) => {
      let last = -1;
      const look = () => {
        if (window.scrollY === last) done();
        else setTimeout(look, 100);
        last = window.scrollY;
      };
      look();
    }));
    const lastTop = async () => (await frame.evaluate(lastSampleBox)).top;
    // Page by page down to the last sample: on until it is reached, then
    // back while it is passed.
    const height = await frame.evaluate(() => window.innerHeight);
    let presses = 0;
    for (; presses < 400 && (await lastTop()) > height; presses += 1) {
      await page.keyboard.press('PageDown');
      if (presses === 0) await expect.poll(scrolled).toBeGreaterThan(0);
      if (presses % 8 === 7) await settled();
    }
    await settled();
    for (let back = 0; back < 12 && !(await lastInView()); back += 1) {
      await page.keyboard.press('PageUp');
      await settled();
    }
    expect(await lastInView(), `after ${presses} presses`).toBe(true);
    // End: the report's foot.
    await page.keyboard.press('End');
    await expect.poll(() => frame.evaluate(() => window.scrollY + window.innerHeight
      >= document.documentElement.scrollHeight - 1)).toBe(true);
  });

  test('no task of the page takes over 200 ms while a 10,000-sample report is reached and printed', async ({ page }) => {
    test.setTimeout(240_000);
    await page.evaluate(() => {
      window.longTasks = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longTasks.push({ start: entry.startTime, duration: entry.duration });
      }).observe({ type: 'longtask', buffered: true });
    });
    await page.setInputFiles('#SampleSheet', longSheet(10000));
    await expect(page.locator('#SheetStatus')).toHaveText('long.csv: 10000 samples, 0 failed.', { timeout: 180_000 });
    await expect(page.locator('#PrintReport')).toBeEnabled();
    const since = await page.evaluate(() => performance.now());
    await tabToReport(page);
    await page.keyboard.press('End');
    await page.focus('#PrintReport');
    await page.keyboard.press('Enter');
    await expect.poll(() => page.evaluate(() => window.printed ?? 0), { timeout: 60_000 }).toBe(1);
    await expect(page.frameLocator('#Report').locator('pre.lines').last()).toContainText('\u2068S9999\u2069');
    // Focused again, the report is where it was.
    await tabToReport(page);
    await page.waitForTimeout(2000);
    const long = await page.evaluate((after) => window.longTasks.filter((task) => task.start >= after && task.duration > 200), since);
    expect(long).toEqual([]);
    expect(await page.evaluate(() => window.printed)).toBe(1);
  });
});

test('a sheet of 20,000 samples gets its table and the command line\'s results; its report is left to the command line',
  async ({ page }) => {
    test.setTimeout(300_000);
    const sheet = longSheet(20000);
    await page.setInputFiles('#SampleSheet', sheet);
    await expect(page.locator('#SheetStatus')).toHaveText('long.csv: 20000 samples, 0 failed.', { timeout: 240_000 });
    await expect(page.locator('#Results')).toHaveAttribute('aria-rowcount', '20001');
    await expect(page.locator('#ReportLeft')).toHaveText('long.csv: Ein Bericht zeigt höchstens 10000 Proben; '
      + 'die Tabelle hat 20000; den Bericht bitte mit radon-in-water-cli erstellen.');
    await expect(page.locator('#ReportFrame')).toBeHidden();
    await expect(page.locator('#PrintReport')).toBeDisabled();
    await expect(page.locator('#SheetError')).toBeHidden();
    // The last row, as the table shows it.
    await page.focus('#ResultsScroller');
    await page.keyboard.press('End');
    await expect(page.locator('#Results tbody tr[aria-rowindex="20001"] th')).toHaveText('S19999');

    const [saved] = await Promise.all([page.waitForEvent('download'), page.click('#DownloadResults')]);
    const folder = mkdtempSync(join(tmpdir(), 'radon-long-'));
    try {
      const path = join(folder, 'long.csv');
      writeFileSync(path, sheet.buffer);
      const expected = execFileSync(commandLine(), ['evaluate', path], { env: { TZ: 'UTC' }, maxBuffer: 64 << 20 });
      expect(readFileSync(await saved.path()).equals(expected)).toBe(true);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

test.describe('on a phone, choosing a sheet', () => {
  test.use({ viewport: { width: 360, height: 740 } });
  test('brings the status and the first result into view, and the Sample column stays put sideways', async ({ page }) => {
    await page.setInputFiles('#SampleSheet', exampleSheet);
    await expect(page.locator('#SheetStatus')).toHaveText('example-sheet.csv: 8 samples, 0 failed.');
    const inView = (selector) => page.locator(selector).evaluate((element) => {
      const { top, bottom } = element.getBoundingClientRect();
      return top >= 0 && bottom <= window.innerHeight;
    });
    await expect.poll(() => inView('#SheetStatus')).toBe(true);
    await expect.poll(() => inView('#Results tbody tr:first-child')).toBe(true);

    const sampleLeft = () => page.locator('#Results tbody tr:first-child th').evaluate((cell) => {
      const box = document.getElementById('ResultsScroller').getBoundingClientRect();
      return { left: cell.getBoundingClientRect().left - box.left, width: box.width };
    });
    const before = await sampleLeft();
    await page.locator('#ResultsScroller').evaluate((box) => { box.scrollLeft = box.scrollWidth; });
    const after = await sampleLeft();
    // At the scroller's left edge at the latest, never out of it.
    expect(after.left).toBeGreaterThanOrEqual(0);
    expect(after.left).toBeLessThanOrEqual(before.left);
    expect(after.left).toBeLessThan(5);
    // What stands behind it is hidden by its background.
    const background = await page.locator('#Results tbody tr:first-child th').evaluate((cell) => getComputedStyle(cell).backgroundColor);
    expect(background).not.toBe('rgba(0, 0, 0, 0)');
  });
});

test.describe('files dropped on the page', () => {
  // Drops FILES ([name, bytes]) on the page's heading.
  const drop = (page, files) => page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const [name, bytes] of list) transfer.items.add(new File([new Uint8Array(bytes)], name));
    document.querySelector('h1').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files.map(([name, bytes]) => [name, [...bytes]]));
  const good = Buffer.from(`${header}W1,100,130,1,22,1000\n`);

  test('a workbook gets the core\'s word for it, and the control shows the file', async ({ page }) => {
    await drop(page, [['book.xlsx', Buffer.from('PK\x03\x04\x14\x00\x06\x00[Content_Types].xml\n', 'latin1')]]);
    await expect(page.locator('#SheetError')).toHaveText('book.xlsx:1: Die Datei ist eine Arbeitsmappe (.xlsx oder .ods), '
      + 'keine CSV-Tabelle; bitte im Tabellenprogramm als CSV speichern (Komma oder Semikolon als Trennzeichen, UTF-8)');
    expect(await page.locator('#SampleSheet').evaluate((input) => input.files[0]?.name)).toBe('book.xlsx');
  });

  test('several sheets: the first is evaluated and the rest named as left; .wsa files go to their control', async ({ page }) => {
    const wsa = readFileSync(join(projectRoot, 'tests', 'data', 'startup.wsa'));
    await drop(page, [['a.csv', good], ['startup.wsa', wsa], ['b.csv', good]]);
    await expect(page.locator('#SheetStatus')).toHaveText('a.csv: 1 samples, 0 failed.');
    await expect(page.locator('#DropNote')).toHaveText('One sheet at a time: a.csv is evaluated; b.csv was left.');
    expect(await page.locator('#ConfigurationFiles').evaluate((input) => [...input.files].map((f) => f.name))).toEqual(['startup.wsa']);
    expect(await page.locator('#SampleSheet').evaluate((input) => input.files[0]?.name)).toBe('a.csv');
    await drop(page, [['c.csv', good]]);
    await expect(page.locator('#SheetStatus')).toHaveText('c.csv: 1 samples, 0 failed.');
    await expect(page.locator('#DropNote')).toBeHidden();
  });
});

test('the table names the window\'s concentration as the report does', async ({ page }) => {
  await page.setInputFiles('#SampleSheet', exampleSheet);
  const frame = page.frameLocator('#Report');
  await page.locator('#Report').scrollIntoViewIfNeeded();
  const reportHeadings = await frame.locator('table.results th').allTextContents();
  await expect(page.locator('#AtAnalysisHeading')).toHaveText('Concentration at analysis (Bq/L)');
  expect(reportHeadings).toContain(await page.locator('#AtAnalysisHeading').textContent());
});

test('the installed app opens .csv sheets in the sample-sheet page and has a shortcut to it', async ({ page }) => {
  const manifest = JSON.parse(readFileSync(join(projectRoot, 'web', 'manifest.webmanifest'), 'utf8'));
  const csv = manifest.file_handlers.find((handler) => Object.values(handler.accept).flat().includes('.csv'));
  expect(csv?.action).toBe('./samples.html');
  expect(manifest.shortcuts.map((shortcut) => shortcut.url)).toContain('./samples.html');
  // What the browser hands the page for such a file: a launch with it,
  // through a stand-in launch queue that keeps the page's consumer.
  await page.addInitScript(() => {
    Object.defineProperty(window, 'launchQueue', { value: { setConsumer: (consumer) => { window.launched = consumer; } } });
  });
  await page.reload();
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  await page.evaluate(async (text) => {
    await window.launched({ files: [{ kind: 'file', name: 'opened.csv', getFile: async () => new File([text], 'opened.csv') }] });
  }, `${header}W1,100,130,1,22,1000\n`);
  await expect(page.locator('#SheetStatus')).toHaveText('opened.csv: 1 samples, 0 failed.');
  expect(await page.locator('#SampleSheet').evaluate((input) => input.files[0]?.name)).toBe('opened.csv');
});

test.describe('the help page at 320 px', () => {
  test.use({ viewport: { width: 320, height: 640 } });
  test('needs no sideways scrolling, its long column names too', async ({ page }) => {
    await page.goto(new URL('help.html', page.url()).href);
    await expect(page.locator('h1')).toBeVisible();
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(320);
  });
});
