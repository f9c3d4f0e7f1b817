// The sample-sheet page in a real Chromium: the same results file, messages
// and report as radon-in-water-cli, from the same core.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { execFileSync, spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { commandLine, dataFolder } from './fixtures.js';
import { test, expect, sheets, header, file } from './samples_fixtures.js';

const require = createRequire(import.meta.url);

const wsa = (name) => join(dataFolder, name);

async function chooseSheet(page, sheet) {
  await page.setInputFiles('#SampleSheet', sheet);
}

async function download(page) {
  const [saved] = await Promise.all([page.waitForEvent('download'), page.click('#DownloadResults')]);
  return { name: saved.suggestedFilename(), bytes: readFileSync(await saved.path()) };
}

// What radon-in-water-cli writes for the sheet.
function cliResults(sheet) {
  const cli = commandLine();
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
    + 'Nord",1.541,1.541,32.00000,49.327,4.933,9.865,1333.163,die Analyse liegt mehr als 96 h nach der '
    + 'Probenahme (Einwachsen aus Radium-226 und die Hebelwirkung des Zerfalls),');
  expect(lines[2]).toBe('W2,../long.wsa,,,,22,1000,2026-03-01T08:00+01:00,2026-03-01T08:00+01:00,10 %,Süd,'
    + '1.529,1.544,1.00000,1.544,0.154,0.309,41.731,,');
  expect(lines[3]).toBe('W3,missing.wsa,,,,22,1000,,,,,,,,,,,,,missing.wsa: Datei nicht gefunden.');
  expect(lines[4]).toBe('W4,../short.wsa,100,130,1,22,1000,,,,,,,,,,,,,../short.wsa: Versuch hinter dem '
    + 'Dateiende zu lesen.');
  const expected = cliResults(join(sheets, 'configurations.csv'));
  expect(bytes.equals(expected)).toBe(true);

  const rows = page.locator('#Results tbody tr');
  await expect(rows).toHaveCount(4);
  // W1 is analysed five half-lives after sampling: its warning stands under its name.
  const held = 'die Analyse liegt mehr als 96 h nach der Probenahme (Einwachsen aus Radium-226 und die Hebelwirkung des Zerfalls)';
  await expect(rows.nth(0)).toHaveText(['2', 'W1', held, '1.541', '49.3 ± 9.9', 'below'].join(''));
  await expect(rows.nth(0).locator('th .warnings')).toHaveText(held);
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
    expect(lines[1]).toBe('W1;Brunnen Süd;100;130;1;22;1000,0;1,541;1,541;;;;;;;\r');
    expect(lines[2]).toBe('W2;"Straße; 3";100,0;130;1;0;2000;1,825;3,650;;;;;;;\r');
    const expected = cliResults(join(sheets, 'windows1252.csv'));
    expect(bytes.equals(expected)).toBe(true);

    const standing = page.locator('#Results tbody td.standing');
    await expect(standing).toHaveText(['below', 'below']);
    await page.fill('#ReferenceLevel', '2,5');
    await expect(standing).toHaveText(['below', 'above']);
    await expect(page.locator('#StandingHeading')).toHaveText('Against 2,5 Bq/L');
    // A German browser's report is German.
    await expect(page.frameLocator('#Report').locator('body')).toContainText('Referenzwert: 2,5 Bq/L');
    await page.fill('#ReferenceLevel', 'hoch');
    await expect(page.locator('#ReferenceLevelError')).toContainText('\'hoch\'');
    await expect(page.locator('#ReferenceLevel')).toHaveAttribute('aria-invalid', 'true');
  });

  test('both levels take 11.1 and 11,1 alike, as the command line and the desktop do', async ({ page }) => {
    const limits = `${header.trimEnd()},decision_threshold_bq_m3,detection_limit_bq_m3\n`
      + 'W1,100,130,1,22,1000,50,100\n';
    await chooseSheet(page, file('limits.csv', limits));
    await expect(page.locator('#SheetStatus')).toHaveText('limits.csv: 1 samples, 0 failed.');
    const report = page.frameLocator('#Report').locator('body');
    for (const typed of ['11.1', '11,1']) {
      await page.fill('#ReferenceLevel', typed);
      await page.fill('#RequiredDetectionLimit', typed);
      await expect(page.locator('#StandingHeading'), typed).toHaveText(`Against ${typed} Bq/L`);
      // The report prints both with the sheet's own separator.
      await expect(report, typed).toContainText('Referenzwert: 11.1 Bq/L');
      await expect(report, typed).toContainText('Geforderte Nachweisgrenze: 11.1 Bq/L (Vorgabe des Labors)');
      for (const control of ['ReferenceLevel', 'RequiredDetectionLimit']) {
        await expect(page.locator(`#${control}Error`), typed).toBeHidden();
        await expect(page.locator(`#${control}`), typed).toHaveAttribute('aria-invalid', 'false');
      }
      await expect(page.locator('#Results tbody td.standing'), typed).toHaveText(['below']);
    }
  });

  test('sheets as German LibreOffice and Windows write them give the command line\'s bytes', async ({ page }) => {
    for (const [name, count] of [['libreoffice-de.csv', 4], ['windows1252.csv', 2]]) {
      await chooseSheet(page, join(sheets, name));
      await expect(page.locator('#SheetStatus')).toHaveText(`${name}: ${count} samples, 0 failed.`);
      const { bytes } = await download(page);
      const expected = cliResults(join(sheets, name));
      expect(bytes.equals(expected)).toBe(true);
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
    ['binary.csv', Buffer.from([0, 1, 2, 0xff, 0xfe, 10, 0x80, 0]), 'binary.csv:1: Die Datei ist keine Textdatei, keine CSV-Tabelle'],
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
  // Each value the bar is given while it is shown. Every value set is
  // counted, not only those a frame happens to paint: a fast machine may
  // finish between two frames, and the test must not depend on its speed.
  await page.evaluate(() => {
    window.progressShown = new Set();
    const bar = document.getElementById('EvaluationProgress');
    const value = Object.getOwnPropertyDescriptor(HTMLProgressElement.prototype, 'value');
    Object.defineProperty(bar, 'value', {
      get() { return value.get.call(this); },
      set(shown) {
        value.set.call(this, shown);
        if (!this.parentElement.hidden) window.progressShown.add(value.get.call(this));
      },
    });
  });
  await chooseSheet(page, file('long.csv', long));
  const progress = page.locator('#EvaluationProgress');
  await expect(progress).toBeVisible();
  for (let i = 0; i < 20 && (await progress.isVisible()); i++) {
    // The page answers while it works: a click moves the focus.
    await page.click(i % 2 ? '#ReferenceLevel' : 'h1');
    expect(await page.evaluate(() => document.activeElement.id)).toBe(i % 2 ? 'ReferenceLevel' : '');
  }
  await expect(page.locator('#SheetStatus')).toHaveText('long.csv: 10000 samples, 0 failed.', { timeout: 180_000 });
  await expect(progress).toBeHidden();
  expect(await page.evaluate(() => window.progressShown.size)).toBeGreaterThan(2);
  // Readers are told the table's size and each row's place in it, while
  // the document holds only the rows in view; the keyboard reaches both ends.
  const rows = page.locator('#Results tbody tr');
  await expect(page.locator('#Results')).toHaveAttribute('aria-rowcount', '10001');
  expect(await rows.count()).toBeLessThan(200);
  await expect(rows.first()).toHaveAttribute('aria-rowindex', '2');
  await expect(rows.first().locator('th')).toHaveText('S0');
  // Whether the row at a place is in the document and in the scroller's view.
  const shown = (index) => page.evaluate((at) => {
    const row = document.querySelector(`#Results tbody tr[aria-rowindex="${at}"]`);
    if (!row) return false;
    const box = document.getElementById('ResultsScroller').getBoundingClientRect();
    const { top, bottom } = row.getBoundingClientRect();
    return bottom > box.top && top < box.bottom;
  }, index);
  // Until a key's scroll has come to rest: a key pressed while the
  // browser still animates the scroll before may be lost in headless runs.
  const settled = () => page.evaluate(() => new Promise((done) => {
    const scroller = document.getElementById('ResultsScroller');
    let last = -1;
    const look = () => {
      if (scroller.scrollTop === last) done();
      else setTimeout(look, 100);
      last = scroller.scrollTop;
    };
    look();
  }));
  await page.focus('#ResultsScroller');
  await page.keyboard.press('End');
  await expect.poll(() => shown(10001)).toBe(true);
  await expect(page.locator('#Results tbody tr[aria-rowindex="10001"]')).toContainText('S9999');
  expect(await rows.count()).toBeLessThan(200);
  for (let i = 0; i < 3; i++) await page.keyboard.press('PageUp');
  await expect.poll(() => shown(10001)).toBe(false);
  await settled();
  const middle = await page.locator('#ResultsScroller').evaluate((box) => {
    const row = document.elementFromPoint(box.getBoundingClientRect().left + 60, box.getBoundingClientRect().top + box.clientHeight / 2).closest('tr');
    return { index: Number(row.getAttribute('aria-rowindex')), sample: row.querySelector('th').textContent };
  });
  // The row in view is the one its place says.
  expect(middle.sample).toBe(`S${middle.index - 2}`);
  expect(middle.index).toBeGreaterThan(9000);
  await page.keyboard.press('Home');
  await expect.poll(() => shown(2)).toBe(true);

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

test.describe('the report\'s issuer details', () => {
  // The command line runs in UTC: so does the browser, for the same times.
  test.use({ timezoneId: 'UTC' });
  const lab = 'Name: Wasserlabor Musterstadt GmbH\nAddress: Brunnenweg 3\nAddress: 12345 Musterstadt\n'
    + 'Accreditation: DAkkS D-PL-12345-01-00\n';
  // One sample with its detection limit above 5 Bq/L and below 10.
  const limits = `${header.trimEnd()},decision_threshold_bq_m3,detection_limit_bq_m3\n`
    + 'W1,100,130,1,22,1000,300,9000\nW2,100,130,1,22,40000,300,600\nW3,abc,130,1,22,1000,,\n';

  function scratch(files) {
    const folder = mkdtempSync(join(tmpdir(), 'radon-page-report-'));
    for (const [name, text] of Object.entries(files)) writeFileSync(join(folder, name), text);
    return folder;
  }
  // The command line's report, or its message for a fault, run in `folder`.
  function cliReport(folder, options) {
    const run = spawnSync(commandLine(), ['evaluate', 'limits.csv', '-o', 'results.csv', '--report', 'report.html', ...options],
      { cwd: folder, env: { TZ: 'UTC' }, encoding: 'utf8' });
    return run.status === 2 ? { error: run.stderr.split('\n')[0] } : { report: readFileSync(join(folder, 'report.html'), 'utf8') };
  }
  const withoutMaker = (html) => html.split('\n')
    .filter((line) => !line.startsWith('<div>Made: ') && !line.startsWith('<div>Erstellt: ')).join('\n');

  test('the page\'s report is the command line\'s but for its maker line', async ({ page }) => {
    const folder = scratch({ 'limits.csv': limits, 'lab.txt': lab });
    try {
      await page.setInputFiles('#LabFile', join(folder, 'lab.txt'));
      await page.fill('#ReportNumber', 'R-2026-017');
      await page.fill('#Client', 'Stadtwerke Süd <Nord>');
      await page.fill('#RequiredDetectionLimit', '5');
      await chooseSheet(page, join(folder, 'limits.csv'));
      await expect(page.locator('#SheetStatus')).toHaveText('limits.csv: 3 samples, 1 failed.');
      const report = page.frameLocator('#Report');
      for (const text of ['Wasserlabor Musterstadt GmbH', '12345 Musterstadt', 'DAkkS D-PL-12345-01-00', 'R-2026-017',
        'Stadtwerke Süd <Nord>', 'above the required detection limit']) {
        await expect(report.locator('body')).toContainText(text);
      }
      const html = await page.locator('#Report').getAttribute('srcdoc');
      expect(html).toContain('by the Sample sheets page');
      const expected = cliReport(folder, ['--lab', 'lab.txt', '--report-number', 'R-2026-017',
        '--client', 'Stadtwerke Süd <Nord>', '--required-detection-limit', '5']);
      expect(withoutMaker(html)).toBe(withoutMaker(expected.report));
      expect(html).not.toBe(expected.report);

      // Changed afterwards, the report follows; without them it is as before.
      await page.fill('#Client', 'Gemeinde Ost');
      await expect(report.locator('body')).toContainText('Gemeinde Ost');
      await page.setInputFiles('#LabFile', []);
      await page.fill('#ReportNumber', '');
      await page.fill('#Client', '');
      await page.fill('#RequiredDetectionLimit', '');
      await expect(report.locator('body')).not.toContainText('Gemeinde Ost');
      await expect(report.locator('body')).not.toContainText('Wasserlabor');
      await expect.poll(async () => withoutMaker(await page.locator('#Report').getAttribute('srcdoc')))
        .toBe(withoutMaker(cliReport(folder, []).report));
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test('a German report with the client\'s address, the days and remarks is the command line\'s but for its maker line',
    async ({ page }) => {
      const folder = scratch({ 'limits.csv': limits, 'lab.txt': `${lab}Method: DIN EN ISO 13164-3:2013 (Emanometrie)\n` });
      try {
        await page.setInputFiles('#LabFile', join(folder, 'lab.txt'));
        await page.selectOption('#ReportLanguage', 'de');
        await page.fill('#Client', 'Stadtwerke Bonn');
        await page.fill('#ClientAddress', 'Sandkaule 2\n53111 Bonn');
        await page.fill('#Received', '04.03.2026');
        await page.fill('#Issued', '2026-03-05');
        await page.fill('#Remarks', 'Probe W2 leicht trüb.\nAbweichung: Temperatur geschätzt.');
        await chooseSheet(page, join(folder, 'limits.csv'));
        await expect(page.locator('#SheetStatus')).toHaveText('limits.csv: 3 samples, 1 failed.');
        const report = page.frameLocator('#Report');
        for (const text of ['Prüfbericht', 'Anschrift des Auftraggebers: Sandkaule 2', 'Probeneingang: 04.03.2026',
          'Ausstellungsdatum: 05.03.2026', 'Abweichung: Temperatur geschätzt.', 'ENTWURF – nicht zur Ausgabe',
          'Prüfverfahren: DIN EN ISO 13164-3:2013 (Emanometrie).', 'Ende des Prüfberichts']) {
          await expect(report.locator('body')).toContainText(text);
        }
        const html = await page.locator('#Report').getAttribute('srcdoc');
        const expected = cliReport(folder, ['--lab', 'lab.txt', '--report-language', 'de', '--client', 'Stadtwerke Bonn',
          '--client-address', 'Sandkaule 2\n53111 Bonn', '--received', '04.03.2026', '--issued', '2026-03-05',
          '--remark', 'Probe W2 leicht trüb.', '--remark', 'Abweichung: Temperatur geschätzt.']);
        expect(withoutMaker(html)).toBe(withoutMaker(expected.report));
        // A day that is none: the core's message beside its field, no report.
        await page.fill('#Received', '31.04.2026');
        await expect(page.locator('#ReceivedError')).toHaveText(
          '\'31.04.2026\' ist kein gültiges Datum; möglich sind z. B. 2026-03-04 und 04.03.2026.');
        await expect(page.locator('#ReportSection')).toBeHidden();
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    });

  test('the columns a lab names come into the report as on the command line; one the sheet lacks fails it', async ({ page }) => {
    const tapped = `${header.trimEnd()},Tap\nW1,100,130,1,22,1000,Küche\nW2,100,130,1,22,40000,Garten\n`;
    const folder = scratch({ 'limits.csv': tapped });
    try {
      await page.fill('#ReportColumns', 'tap');
      await chooseSheet(page, join(folder, 'limits.csv'));
      await expect(page.locator('#SheetStatus')).toHaveText('limits.csv: 2 samples, 0 failed.');
      const report = page.frameLocator('#Report');
      await expect(report.locator('td.details').first()).toHaveText('Tap: Küche');
      const html = await page.locator('#Report').getAttribute('srcdoc');
      expect(withoutMaker(html)).toBe(withoutMaker(cliReport(folder, ['--report-column', 'tap']).report));
      // A name the sheet lacks: the sheet is read again and fails as the
      // command line fails it; cleared, the report is as before.
      await page.fill('#ReportColumns', 'tap, well');
      await expect(page.locator('#SheetError')).toContainText('limits.csv:1: Es fehlt die Spalte \'well\'');
      await expect(page.locator('#ResultsSection')).toBeHidden();
      await page.fill('#ReportColumns', '');
      await expect(page.locator('#SheetStatus')).toHaveText('limits.csv: 2 samples, 0 failed.');
      await expect(report.locator('body')).not.toContainText('Küche');
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test('a lab file or a detection limit at fault: the core\'s message beside it, and no report until it is right',
    async ({ page }) => {
      const cases = [
        // [what, lab file's text or null, required detection limit, the control at fault, its message, CLI options]
        ['a line that is no key and value', 'Name: Labor\nName Labor\n', '', 'LabFile',
          'lab.txt: Zeile 2: \'Name Labor\' ist keine Zeile der Form Schlüssel: Wert.', ['--lab', 'lab.txt']],
        ['a lab file beyond 64 KiB', `Name: Labor\n${'# '.padEnd(70 * 1024, 'x')}\n`, '', 'LabFile',
          'lab.txt: Die Datei ist länger als 64 KiB.', ['--lab', 'lab.txt']],
        ['a limit that is no number', null, 'zehn', 'RequiredDetectionLimit', '\'zehn\' ist kein gültiger Gleitkommawert.'],
        ['a limit of zero', null, '0', 'RequiredDetectionLimit', '\'0\' ist keine Nachweisgrenze über 0 Bq/L.'],
      ];
      await chooseSheet(page, file('limits.csv', limits));
      await expect(page.locator('#SheetStatus')).toHaveText('limits.csv: 3 samples, 1 failed.');
      for (const [what, labText, limit, control, message, cliOptions] of cases) {
        const folder = scratch({ 'limits.csv': limits, 'lab.txt': labText ?? '' });
        try {
          if (labText !== null) await page.setInputFiles('#LabFile', join(folder, 'lab.txt'));
          await page.fill('#RequiredDetectionLimit', limit);
          const error = page.locator(`#${control}Error`);
          await expect(error, what).toHaveText(message);
          await expect(page.locator(`#${control}`), what).toHaveAttribute('aria-invalid', 'true');
          if (cliOptions) {
            expect(`${cliReport(folder, cliOptions).error}.`, what).toBe(`radon-in-water-cli: ${message}`);
          }
          await expect(page.locator('#ReportSection'), what).toBeHidden();
          await expect(page.locator('#PrintReport'), what).toBeDisabled();
          // The results stand as they are.
          await expect(page.locator('#Results tbody tr'), what).toHaveCount(3);
          await expect(page.locator('#DownloadResults'), what).toBeEnabled();

          if (labText !== null) await page.setInputFiles('#LabFile', []);
          await page.fill('#RequiredDetectionLimit', '');
          await expect(error, what).toBeHidden();
          await expect(page.locator(`#${control}`), what).toHaveAttribute('aria-invalid', 'false');
          await expect(page.locator('#ReportSection'), what).toBeVisible();
          await expect(page.locator('#PrintReport'), what).toBeEnabled();
        } finally {
          rmSync(folder, { recursive: true, force: true });
        }
      }
    });
});
