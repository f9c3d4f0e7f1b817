// The sample-sheet page in a real Chromium: the same results file, messages
// and report as radon-in-water-cli, from the same core.
import { existsSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { dataFolder, projectRoot } from './fixtures.js';
import { test, expect, sheets, header, file } from './samples_fixtures.js';

const require = createRequire(import.meta.url);
const cli = process.env.RADON_CLI ?? resolve(projectRoot, 'build', 'release', 'cli', 'radon-in-water-cli');

const wsa = (name) => join(dataFolder, name);

async function chooseSheet(page, sheet) {
  await page.setInputFiles('#SampleSheet', sheet);
}

async function download(page) {
  const [saved] = await Promise.all([page.waitForEvent('download'), page.click('#DownloadResults')]);
  return { name: saved.suggestedFilename(), bytes: readFileSync(await saved.path()) };
}

// What radon-in-water-cli writes for the sheet, when it is built.
function cliResults(sheet) {
  if (!existsSync(cli)) return null;
  try {
    return execFileSync(cli, ['evaluate', sheet], { env: { TZ: 'UTC' } });
  } catch (failed) {
    return failed.stdout;  // exit status 1: a row failed
  }
}

test('a sheet with configurations gives the command line\'s results, rows and report', async ({ page }) => {
  await page.setInputFiles('#ConfigurationFiles', [wsa('startup.wsa'), wsa('long.wsa'), wsa('short.wsa')]);
  await chooseSheet(page, join(sheets, 'configurations.csv'));
  await expect(page.locator('#SheetStatus')).toHaveText('configurations.csv: 4 samples, 2 failed.');
  const { name, bytes } = await download(page);
  expect(name).toBe('configurations-results.csv');
  const lines = bytes.toString('utf8').split('\n');
  expect(lines[1]).toBe('W1,../startup.wsa,,,,22,1000,2026-03-01T08:00Z,2026-03-20T10:49:12Z,10 %,"Brunnen, '
    + 'Nord",1.541,1.541,32.00000,49.327,4.933,9.865,1333.163,');
  expect(lines[2]).toBe('W2,../long.wsa,,,,22,1000,2026-03-01T08:00+01:00,2026-03-01T08:00+01:00,10 %,Süd,'
    + '1.529,1.544,1.00000,1.544,0.154,0.309,41.731,');
  expect(lines[3]).toBe('W3,missing.wsa,,,,22,1000,,,,,,,,,,,,missing.wsa: Datei nicht gefunden.');
  expect(lines[4]).toBe('W4,../short.wsa,100,130,1,22,1000,,,,,,,,,,,,../short.wsa: Versuch hinter dem '
    + 'Dateiende zu lesen.');
  const expected = cliResults(join(sheets, 'configurations.csv'));
  if (expected) expect(bytes.equals(expected)).toBe(true);

  const rows = page.locator('#Results tbody tr');
  await expect(rows).toHaveCount(4);
  await expect(rows.nth(0)).toHaveText(['2', 'W1', '1.541', '49.3 ± 9.9', 'below'].join(''));
  await expect(rows.nth(2)).toContainText('missing.wsa: Datei nicht gefunden.');
  await expect(page.locator('#Results thead th')).toHaveCount(5);
  const report = page.frameLocator('#Report');
  await expect(report.locator('svg.chart')).toBeVisible();
  await expect(report.locator('tr.sample')).toHaveCount(2);
  // The page names itself as the report's maker, not the command line.
  await expect(report.locator('.meta')).toContainText(/ by the Sample sheets page \d+\.\d+\.\d+/);
  await expect(report.locator('.meta')).not.toContainText('radon-in-water-cli');
});

test('without the configuration files their rows fail and the rest is evaluated', async ({ page }) => {
  await chooseSheet(page, join(sheets, 'configurations.csv'));
  await expect(page.locator('#SheetStatus')).toHaveText('configurations.csv: 4 samples, 4 failed.');
  await expect(page.locator('#Results tbody tr').nth(0)).toContainText('../startup.wsa: Datei nicht gefunden.');
  // Given afterwards, the sheet is evaluated again with them.
  await page.setInputFiles('#ConfigurationFiles', [wsa('startup.wsa')]);
  await expect(page.locator('#SheetStatus')).toHaveText('configurations.csv: 4 samples, 3 failed.');
});

test.describe('in a German browser', () => {
  test.use({ locale: 'de-DE', timezoneId: 'Europe/Berlin' });

  test('a ; sheet in Windows-1252 and the reference level with a decimal comma', async ({ page }) => {
    await chooseSheet(page, join(sheets, 'windows1252.csv'));
    await expect(page.locator('#SheetStatus')).toHaveText('windows1252.csv: 2 samples, 0 failed.');
    const { bytes } = await download(page);
    const lines = bytes.toString('latin1').split('\n');  // the results keep Windows-1252
    expect(lines[1]).toBe('W1;Brunnen Süd;100;130;1;22;1000,0;1,541;1,541;;;;;;\r');
    expect(lines[2]).toBe('W2;"Straße; 3";100,0;130;1;0;2000;1,825;3,650;;;;;;\r');
    const expected = cliResults(join(sheets, 'windows1252.csv'));
    if (expected) expect(bytes.equals(expected)).toBe(true);

    const standing = page.locator('#Results tbody td.standing');
    await expect(standing).toHaveText(['below', 'below']);
    await page.fill('#ReferenceLevel', '2,5');
    await expect(standing).toHaveText(['below', 'above']);
    await expect(page.locator('#StandingHeading')).toHaveText('Against 2,5 Bq/L');
    await expect(page.frameLocator('#Report').locator('body')).toContainText('Reference level: 2,5 Bq/L');
    await page.fill('#ReferenceLevel', 'hoch');
    await expect(page.locator('#ReferenceLevelError')).toContainText('\'hoch\'');
    await expect(page.locator('#ReferenceLevel')).toHaveAttribute('aria-invalid', 'true');
  });

  test('sheets as German LibreOffice and Windows write them give the command line\'s bytes', async ({ page }) => {
    for (const [name, count] of [['libreoffice-de.csv', 4], ['windows1252.csv', 2]]) {
      await chooseSheet(page, join(sheets, name));
      await expect(page.locator('#SheetStatus')).toHaveText(`${name}: ${count} samples, 0 failed.`);
      const { bytes } = await download(page);
      const expected = cliResults(join(sheets, name));
      if (expected) expect(bytes.equals(expected)).toBe(true);
    }
  });

  test('local times are the browser\'s, and a time the clock change skips is that row\'s error', async ({ page }) => {
    const sheet = `${header.trimEnd()},sampled_at,analysed_at\n`
      + 'W1,100,130,1,22,1000,2026-03-29T02:30,2026-03-30T08:00\n'
      + 'W2,100,130,1,22,1000,2026-07-01T08:00,2026-07-01T06:00Z\n';
    await chooseSheet(page, file('times.csv', sheet));
    await expect(page.locator('#SheetStatus')).toHaveText('times.csv: 2 samples, 1 failed.');
    await expect(page.locator('#Results tbody tr').nth(0)).toContainText('\'2026-03-29T02:30\' gibt es in der Ortszeit nicht');
    // 08:00 summer time is 06:00Z: no time passed, no decay.
    await expect(page.locator('#Results tbody tr').nth(1)).toContainText('1.541');
    const { bytes } = await download(page);
    expect(bytes.toString('utf8').split('\n')[2]).toContain(',1.541,1.541,1.00000,1.541,');
  });
});

test('a sheet that cannot be evaluated gets the command line\'s message and nothing half-shown', async ({ page }) => {
  const missing = '\'water_volume_ml\', \'air_volume_ml\', \'water_temperature_c\', \'displayed_concentration_bq_m3\'';
  const cases = [
    ['empty.csv', '', 'empty.csv:1: Die Tabelle ist leer'],
    ['broken.csv', 'sample,correction\nW1,1\n', `broken.csv:1: Es fehlen die Spalten ${missing}`],
    ['binary.csv', Buffer.from([0, 1, 2, 0xff, 0xfe, 10, 0x80, 0]), 'binary.csv:1: Es fehlen die Spalten'],
  ];
  // A good sheet first: its results go when a bad one follows.
  await chooseSheet(page, file('good.csv', `${header}W1,100,130,1,22,1000\n`));
  await expect(page.locator('#Results tbody tr')).toHaveCount(1);
  for (const [name, content, message] of cases) {
    await chooseSheet(page, { name, mimeType: 'text/csv', buffer: Buffer.from(content) });
    await expect(page.locator('#SheetError')).toContainText(message);
    await expect(page.locator('#ResultsSection')).toBeHidden();
    await expect(page.locator('#ReportSection')).toBeHidden();
    await expect(page.locator('#DownloadResults')).toBeDisabled();
  }
  // A header alone is a sheet without samples.
  await chooseSheet(page, file('header.csv', header));
  await expect(page.locator('#SheetStatus')).toHaveText('header.csv: 0 samples, 0 failed.');
  await expect(page.locator('#SheetError')).toBeHidden();
});

test('a sheet too large for the page is refused at once, and the page goes on', async ({ page }) => {
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(100 * 1024 * 1024)], 'huge.csv', { type: 'text/csv' }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
  await expect(page.locator('#SheetError')).toContainText('huge.csv: Die Datei ist zu groß');
  // A sheet dropped on the page is evaluated.
  await page.evaluate((text) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], 'dropped.csv', { type: 'text/csv' }));
    document.querySelector('h1').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, `${header}W1,100,130,1,22,1000\n`);
  await expect(page.locator('#SheetStatus')).toHaveText('dropped.csv: 1 samples, 0 failed.');
  await expect(page.locator('#SheetError')).toBeHidden();
});

test('10,000 rows: the progress moves, the page answers meanwhile, and a new sheet cancels the old', async ({ page }) => {
  test.setTimeout(240_000);
  let long = header;
  for (let row = 0; row < 10000; row++) long += `S${row},100,130,1,${row % 30},${1000 + row}\n`;
  await chooseSheet(page, file('long.csv', long));
  const progress = page.locator('#EvaluationProgress');
  await expect(progress).toBeVisible();
  const seen = new Set();
  for (let i = 0; i < 20 && (await progress.isVisible()); i++) {
    // The page answers while it works: a click moves the focus.
    await page.click(i % 2 ? '#ReferenceLevel' : 'h1');
    expect(await page.evaluate(() => document.activeElement.id)).toBe(i % 2 ? 'ReferenceLevel' : '');
    seen.add(await progress.evaluate((bar) => bar.value));
  }
  expect(seen.size).toBeGreaterThan(1);
  await expect(page.locator('#SheetStatus')).toHaveText('long.csv: 10000 samples, 0 failed.', { timeout: 180_000 });
  await expect(page.locator('#Results tbody tr')).toHaveCount(10000);
  await expect(progress).toBeHidden();

  await chooseSheet(page, file('long.csv', long));
  await expect(progress).toBeVisible();
  await chooseSheet(page, file('short.csv', `${header}W1,100,130,1,22,1000\n`));
  await expect(page.locator('#SheetStatus')).toHaveText('short.csv: 1 samples, 0 failed.');
  await page.waitForTimeout(500);
  await expect(page.locator('#Results tbody tr')).toHaveCount(1);
  await expect(page.locator('#SheetStatus')).toHaveText('short.csv: 1 samples, 0 failed.');
});

test('prints the report alone', async ({ page }) => {
  await chooseSheet(page, join(sheets, 'windows1252.csv'));
  await expect(page.locator('#Results tbody tr')).toHaveCount(2);
  await page.emulateMedia({ media: 'print' });
  for (const id of ['Controls', 'ResultsSection', 'SheetStatus', 'ReportHeading']) {
    await expect(page.locator(`#${id}`), id).toBeHidden();
  }
  await expect(page.locator('#Report')).toBeVisible();
  await expect(page.frameLocator('#Report').locator('svg.chart')).toBeVisible();
});

test('links to the calculator and back, and works offline once loaded', async ({ page, context }) => {
  await page.click('text=Calculator');
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  await page.click('#SampleSheetsLink');
  await expect(page).toHaveURL(/samples\.html$/);
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  await page.reload();
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  await context.setOffline(true);
  await page.reload();
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  await chooseSheet(page, join(sheets, 'windows1252.csv'));
  await expect(page.locator('#Results tbody tr')).toHaveCount(2);
  await context.setOffline(false);
});

test.describe('on a phone', () => {
  test.use({ viewport: { width: 360, height: 740 } });
  test('the results table scrolls within itself', async ({ page }) => {
    await chooseSheet(page, join(sheets, 'configurations.csv'));
    await expect(page.locator('#Results tbody tr')).toHaveCount(4);
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(360);
    const scroller = await page.locator('#ResultsScroller').evaluate((box) => box.scrollWidth > box.clientWidth);
    expect(scroller).toBe(true);
  });
});

test.describe('accessibility', () => {
  test.use({ bypassCSP: true });
  test('an automated audit finds no violation, with results shown', async ({ page }) => {
    await chooseSheet(page, join(sheets, 'configurations.csv'));
    await expect(page.locator('#Results tbody tr')).toHaveCount(4);
    await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
    const results = await page.evaluate(async () => window.axe.run());
    expect(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`)).toEqual([]);
  });
});
