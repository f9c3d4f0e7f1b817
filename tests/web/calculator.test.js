// The browser edition in a real Chromium: the same texts, results, messages
// and files as the desktop program.
import { readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test, expect, dataFolder } from './fixtures.js';

const require = createRequire(import.meta.url);
const fields = ['WaterVolumeEdit', 'AirVolumeEdit', 'CorrectionEdit', 'WaterTemperatureEdit',
  'ConversionFactorEdit', 'AirConcentrationEdit', 'WaterConcentrationEdit'];
const value = (page, id) => page.locator(`#${id}`).inputValue();

async function setField(page, id, text) {
  await page.locator(`#${id}`).fill(text);
}

// Answers the error report with Enter and returns its title and text.
async function answerErrorReport(page) {
  const dialog = page.locator('#ErrorReport');
  await expect(dialog).toBeVisible();
  const seen = { title: await page.locator('#ErrorTitle').textContent(),
    text: await page.locator('#ErrorText').textContent() };
  await page.keyboard.press('Enter');
  await expect(dialog).toBeHidden();
  return seen;
}

test('starts with the window\'s texts', async ({ page }) => {
  await expect(page).toHaveTitle('Vantreo Radon in Water Calculator');
  const startUp = { WaterVolumeEdit: '100', AirVolumeEdit: '130', CorrectionEdit: '1',
    WaterTemperatureEdit: '22', ConversionFactorEdit: '1', AirConcentrationEdit: '0',
    WaterConcentrationEdit: '0' };
  for (const [id, text] of Object.entries(startUp)) expect(await value(page, id), id).toBe(text);
  expect(await page.locator('#ConfigurationMemo').inputValue())
    .toBe('Tolvex (internal volume 130 ml)\nBubbler 100 ml\n');
  for (const id of ['ConversionFactorEdit', 'WaterConcentrationEdit']) {
    await expect(page.locator(`#${id}`)).toHaveAttribute('readonly', '');
  }
  for (const [id, text] of [['SaveButton', 'SAVE'], ['OpenButton', 'OPEN'], ['CalculateButton', 'CALCULATE'],
    ['Label4', 'Water Sampling Configuration'], ['Label13', 'Displayed Radon Concentration'],
    ['Label15', 'Bq/m³'], ['Label16', 'Bq/L']]) {
    await expect(page.locator(`#${id}`)).toHaveText(text);
  }
});

test('CALCULATE gives the desktop program\'s texts', async ({ page }) => {
  await page.click('#CalculateButton');
  expect(await value(page, 'ConversionFactorEdit')).toBe('1.541');
  expect(await value(page, 'WaterConcentrationEdit')).toBe('0.000');
  await setField(page, 'AirConcentrationEdit', '1000');
  await page.locator('#AirConcentrationEdit').press('Enter');
  expect(await value(page, 'WaterConcentrationEdit')).toBe('1.541');
  await expect(page.locator('#Announcement')).toContainText('1.541 Bq/L');
  const rows = [['0', '2000', '1', '1.825', '3.650'], ['20', '0', '1', '1.556', '0.000'],
    ['30', '0', '1', '1.495', '0.000'], ['22', '-1000', '2', '1.541', '-0.771']];
  for (const [temperature, concentration, correction, factor, result] of rows) {
    await setField(page, 'WaterTemperatureEdit', temperature);
    await setField(page, 'AirConcentrationEdit', concentration);
    await setField(page, 'CorrectionEdit', correction);
    await page.click('#CalculateButton');
    expect([await value(page, 'ConversionFactorEdit'), await value(page, 'WaterConcentrationEdit')])
      .toEqual([factor, result]);
  }
});

test('each failure shows its German message and returns the focus', async ({ page }) => {
  const failures = [
    { name: 'not a number', set: { WaterVolumeEdit: 'abc' },
      message: '\'abc\' ist kein gültiger Gleitkommawert.', factor: '1', result: '0' },
    { name: 'no water', set: { WaterVolumeEdit: '0' },
      message: 'Gleitkommadivision durch Null.', factor: '1', result: '0' },
    { name: 'no water and no air', set: { WaterVolumeEdit: '0', AirVolumeEdit: '0' },
      message: 'Ungültige Gleitkommaoperation.', factor: '1', result: '0' },
    { name: 'a zero correction', set: { CorrectionEdit: '0', AirConcentrationEdit: '1000' },
      message: 'Gleitkommadivision durch Null.', factor: '1.541', result: '0' },
    { name: 'a concentration that is not a number', set: { AirConcentrationEdit: 'x' },
      message: '\'x\' ist kein gültiger Gleitkommawert.', factor: '1.541', result: '0' },
    { name: 'an impossible temperature', set: { WaterTemperatureEdit: '-20000' },
      message: 'Gleitkommaüberlauf.', factor: '1', result: '0' },
  ];
  for (const failure of failures) {
    await page.reload();
    await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
    for (const [id, text] of Object.entries(failure.set)) await setField(page, id, text);
    await page.locator('#WaterTemperatureEdit').press('Enter');
    const seen = await answerErrorReport(page);
    expect(seen, failure.name).toEqual({ title: 'radon-in-water', text: failure.message });
    await expect(page.locator('#WaterTemperatureEdit'), failure.name).toBeFocused();
    expect(await value(page, 'ConversionFactorEdit'), failure.name).toBe(failure.factor);
    expect(await value(page, 'WaterConcentrationEdit'), failure.name).toBe(failure.result);
  }
});

test('screen readers hear what CALCULATE did, messages in German', async ({ page }) => {
  const announcement = page.locator('#Announcement');
  await setField(page, 'AirConcentrationEdit', '1000');
  await page.click('#CalculateButton');
  await expect(announcement).toHaveText('Conversion Factor 1.541, Radon in Water Concentration 1.541 Bq/L');
  await expect(announcement).not.toHaveAttribute('lang', /./);
  // A failure: the failure, not the results that stand from before.
  await setField(page, 'CorrectionEdit', '0');
  await page.click('#CalculateButton');
  await expect(page.locator('#ErrorText')).toHaveAttribute('lang', 'de');
  expect((await answerErrorReport(page)).text).toBe('Gleitkommadivision durch Null.');
  await expect(announcement).toHaveText('Gleitkommadivision durch Null.');
  await expect(announcement).toHaveAttribute('lang', 'de');
  expect(await value(page, 'WaterConcentrationEdit')).toBe('1.541');
});

test.describe('on a slow link', () => {
  // Its own requests, not the service worker's copies: the core is held back.
  test.use({ serviceWorkers: 'block' });
  test('until the core is loaded the page says so, its buttons are disabled and Enter waits', async ({ page }) => {
    let release;
    const held = new Promise((done) => { release = done; });
    await page.route('**/radon_core_wasm.js', async (route) => { await held; await route.continue(); });
    // The core's bytes are among app.js's imports, so DOMContentLoaded,
    // which waits for app.js, comes only after them: the page's set-up
    // before the core marks itself instead.
    await page.goto(page.url(), { waitUntil: 'commit' });
    await expect(page.locator('body')).toHaveAttribute('data-ready', 'false');
    await expect(page.locator('#StatusText')).toHaveText('Loading…');
    await expect(page.locator('#MainWindow')).toHaveAttribute('aria-busy', 'true');
    for (const id of ['SaveButton', 'OpenButton', 'CalculateButton']) await expect(page.locator(`#${id}`)).toBeDisabled();
    // Enter in a field waits for the core, then calculates.
    await setField(page, 'AirConcentrationEdit', '1000');
    await page.locator('#AirConcentrationEdit').press('Enter');
    release();
    await expect(page.locator('#WaterConcentrationEdit')).toHaveValue('1.541');
    await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
    await expect(page.locator('#MainWindow')).not.toHaveAttribute('aria-busy', /./);
    await expect(page.locator('#StatusText')).toHaveText('');
    await page.click('#CalculateButton');
    expect(await value(page, 'ConversionFactorEdit')).toBe('1.541');
  });
});

test.describe('in a German browser', () => {
  test.use({ locale: 'de-DE' });
  test('numbers use the decimal comma', async ({ page }) => {
    await page.click('#CalculateButton');
    expect(await value(page, 'ConversionFactorEdit')).toBe('1,541');
    await setField(page, 'WaterTemperatureEdit', '0');
    await setField(page, 'AirConcentrationEdit', '2000');
    await page.click('#CalculateButton');
    expect(await value(page, 'WaterConcentrationEdit')).toBe('3,650');
    await setField(page, 'AirConcentrationEdit', '1.5');
    await page.click('#CalculateButton');
    expect((await answerErrorReport(page)).text).toBe('\'1.5\' ist kein gültiger Gleitkommawert.');
  });
});

test.describe('files', () => {
  // The download path, as in browsers without the file system picker.
  test.beforeEach(async ({ page }) => {
    await page.addInitScript(() => { delete window.showSaveFilePicker; });
    await page.reload();
    await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  });

  async function save(page) {
    const download = page.waitForEvent('download');
    await page.click('#SaveButton');
    const file = await download;
    return { name: file.suggestedFilename(), bytes: readFileSync(await file.path()) };
  }

  test('SAVE writes the desktop program\'s bytes', async ({ page }) => {
    const saved = await save(page);
    expect(saved.name).toBe('configuration.wsa');
    expect(saved.bytes.equals(readFileSync(join(dataFolder, 'startup.wsa')))).toBe(true);
  });

  test('SAVE with a field that is not a number writes nothing', async ({ page }) => {
    await setField(page, 'CorrectionEdit', 'abc');
    let downloaded = false;
    page.on('download', () => { downloaded = true; });
    await page.click('#SaveButton');
    expect((await answerErrorReport(page)).text).toBe('\'abc\' ist kein gültiger Gleitkommawert.');
    expect(downloaded).toBe(false);
  });

  test('OPEN fills the fields from the fixtures', async ({ page }) => {
    await page.click('#CalculateButton');
    await page.setInputFiles('#OpenDialog', join(dataFolder, 'long.wsa'));
    await expect(page.locator('#WaterVolumeEdit')).toHaveValue('101');
    expect(await value(page, 'AirVolumeEdit')).toBe('130');
    expect(await value(page, 'CorrectionEdit')).toBe('0.99');
    expect(await page.locator('#ConfigurationMemo').inputValue()).toBe('Brunnen Süd');
    expect(await value(page, 'ConversionFactorEdit')).toBe('1.541');  // nothing recalculated

    await page.setInputFiles('#OpenDialog', join(dataFolder, 'infinite.wsa'));
    await expect(page.locator('#WaterVolumeEdit')).toHaveValue('INF');
    expect(await value(page, 'AirVolumeEdit')).toBe('-INF');
    expect(await value(page, 'CorrectionEdit')).toBe('NAN');

    await page.setInputFiles('#OpenDialog', join(dataFolder, 'short.wsa'));
    expect((await answerErrorReport(page)).text).toBe('Versuch hinter dem Dateiende zu lesen.');
    expect(await value(page, 'WaterVolumeEdit')).toBe('INF');
  });

  test('a file the installed app is opened with loads as OPEN loads it', async ({ page }) => {
    // The browser hands such files to the page's launch queue.
    await page.addInitScript(() => {
      Object.defineProperty(window, 'launchQueue', { value: { setConsumer: (consumer) => { window.launched = consumer; } } });
    });
    await page.reload();
    await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
    const bytes = [...readFileSync(join(dataFolder, 'long.wsa'))];
    await page.evaluate((content) => window.launched({ files: [{
      getFile: async () => new File([new Uint8Array(content)], 'well.wsa') }] }), bytes);
    await expect(page.locator('#WaterVolumeEdit')).toHaveValue('101');
    expect(await value(page, 'CorrectionEdit')).toBe('0.99');
    expect(await page.locator('#ConfigurationMemo').inputValue()).toBe('Brunnen Süd');
    const saved = await save(page);
    expect(saved.name).toBe('well.wsa');
  });

  // A configuration file of 100 ml, 130 ml and 1 with this description
  // (Latin-1 text), in a folder of its own.
  function recordFile(description, name = 'lines.wsa') {
    const record = Buffer.alloc(280);
    record.writeDoubleLE(100, 0);
    record.writeDoubleLE(130, 8);
    record.writeDoubleLE(1, 16);
    record[24] = description.length;
    Buffer.from(description, 'latin1').copy(record, 25);
    const file = join(mkdtempSync(join(tmpdir(), 'radon-web-')), name);
    writeFileSync(file, record);
    return { file, record };
  }

  test('an unedited description is saved as it was loaded', async ({ page }) => {
    const { file, record } = recordFile('z'.repeat(200) + '\n'.repeat(55));
    await page.setInputFiles('#OpenDialog', file);
    await expect(page.locator('#ConfigurationMemo')).toHaveValue('z'.repeat(200) + '\n'.repeat(55));
    const saved = await save(page);
    expect(saved.name).toBe('lines.wsa');
    expect(saved.bytes.equals(record)).toBe(true);
  });

  // Written elsewhere with bare line feeds, 254 bytes: each break counts one,
  // as it is stored, and an edit saves bare line feeds again, losing nothing.
  test('a description with bare line feeds stays editable and keeps them', async ({ page }) => {
    const { file } = recordFile('Zeile\n'.repeat(5) + 'x'.repeat(219) + 'END!!');
    await page.setInputFiles('#OpenDialog', file);
    const memo = page.locator('#ConfigurationMemo');
    await expect(memo).toHaveValue(/END!!$/);
    await memo.focus();
    await memo.evaluate((element) => element.setSelectionRange(30, 30));
    await page.keyboard.press('Delete');  // 253
    await page.keyboard.insertText('abc');  // "a" and "b" fit, "c" does not
    const edited = 'Zeile\n'.repeat(5) + 'ab' + 'x'.repeat(218) + 'END!!';
    expect(await memo.inputValue()).toBe(edited);
    const saved = await save(page);
    expect(saved.bytes[24]).toBe(255);
    expect(saved.bytes.subarray(25, 280).toString('latin1')).toBe(edited);
  });

  test('SAVE of a description that no longer fits says so and writes nothing', async ({ page }) => {
    // Breaks of both kinds are saved as CR LF: 255 bytes become 257.
    const { file } = recordFile('a\nb\nc\r\n' + 'x'.repeat(248));
    await page.setInputFiles('#OpenDialog', file);
    const memo = page.locator('#ConfigurationMemo');
    await expect(memo).toHaveValue(/x$/);
    await memo.focus();
    await memo.press('End');
    await page.keyboard.press('Backspace');
    let downloaded = false;
    page.on('download', () => { downloaded = true; });
    await page.click('#SaveButton');
    expect((await answerErrorReport(page)).text)
      .toBe('Die Beschreibung ist um 1 Zeichen zu lang; eine Konfiguration speichert höchstens 255.');
    expect(downloaded).toBe(false);
  });
});

test('the description takes what a file keeps', async ({ page }) => {
  const memo = page.locator('#ConfigurationMemo');
  await memo.fill('');
  await memo.focus();
  await page.keyboard.insertText('x'.repeat(250));
  await page.keyboard.press('Enter');  // a line break takes two: 252
  await page.keyboard.insertText('äöüßé');
  expect(await memo.inputValue()).toBe('x'.repeat(250) + '\näöü');
  // Replacing a selection: Enter over one of 255 characters adds nothing.
  await memo.evaluate((element) => element.setSelectionRange(10, 11));
  await page.keyboard.press('Enter');
  expect(await memo.inputValue()).toBe('x'.repeat(10) + 'x'.repeat(239) + '\näöü');
  // A paste is cut where it would pass the limit; undo takes it back whole.
  await memo.fill('y'.repeat(250));
  await memo.evaluate((element) => element.setSelectionRange(0, 0));
  await page.keyboard.insertText('0123456789');
  expect(await memo.inputValue()).toBe('01234' + 'y'.repeat(250));
  await page.keyboard.press('Control+Z');
  expect(await memo.inputValue()).toBe('y'.repeat(250));
  // Characters a file cannot hold are left out; the rest goes in.
  await memo.fill('Brunnen ');
  await memo.evaluate((element) => element.setSelectionRange(8, 8));
  await page.keyboard.insertText('Müller ≈ 5 m³, Čapek');
  expect(await memo.inputValue()).toBe('Brunnen Müller  5 m³, apek');
});

// A drop is cut from where it went in: "\nX" dropped after "cd" with room
// for one character keeps nothing (a line break takes two), and the "X"
// must not end up on the next line.
test('a drop is cut where it lands', async ({ page }) => {
  const memo = page.locator('#ConfigurationMemo');
  await memo.fill('cd\n' + 'y'.repeat(250));  // 254 stored characters
  await page.evaluate(() => {
    const source = document.createElement('div');
    source.id = 'DragSource';
    source.draggable = true;
    source.textContent = 'drag';
    source.addEventListener('dragstart', (event) => event.dataTransfer.setData('text/plain', '\nX'));
    document.body.prepend(source);
  });
  // Dropped at the end of the first line, just after "cd".
  const dropAfterCd = async () => {
    await memo.evaluate((element) => { element.scrollTop = 0; });
    const box = await memo.boundingBox();
    await page.dragAndDrop('#DragSource', '#ConfigurationMemo', { targetPosition: { x: box.width - 8, y: 8 } });
  };
  await dropAfterCd();
  expect(await memo.inputValue()).toBe('cd\n' + 'y'.repeat(250));
  // With room for the line break, it goes in after "cd".
  await memo.fill('cd\n' + 'y'.repeat(249));
  await dropAfterCd();
  expect(await memo.inputValue()).toBe('cd\n\n' + 'y'.repeat(249));
});

test('a long description scrolls', async ({ page }) => {
  const memo = page.locator('#ConfigurationMemo');
  await memo.fill(Array.from({ length: 12 }, (_, line) => `line ${line + 1}`).join('\n'));
  await memo.evaluate((element) => element.setSelectionRange(0, 0));
  expect(await memo.evaluate((element) => element.scrollHeight > element.clientHeight)).toBe(true);
  await memo.hover();
  await page.mouse.wheel(0, 200);
  await expect.poll(() => memo.evaluate((element) => element.scrollTop)).toBeGreaterThan(0);
});

test('Tab moves through the fields in the window\'s order', async ({ page }) => {
  await page.focus('#WaterVolumeEdit');
  const order = [];
  for (let i = 0; i < 7; i++) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  expect(order).toEqual(['AirVolumeEdit', 'ConfigurationMemo', 'WaterTemperatureEdit',
    'ConversionFactorEdit', 'CorrectionEdit', 'AirConcentrationEdit', 'WaterConcentrationEdit']);
});

test.describe('each page\'s own core', () => {
  // The pages' own requests, not the service worker's, which keeps both.
  test.use({ serviceWorkers: 'block' });
  test('the calculator loads only its module, the sample sheets only theirs', async ({ page, context, address }) => {
    const cores = new Set();
    context.on('request', (request) => {
      const file = new URL(request.url()).pathname.match(/radon_\w+\.(js|wasm)$/);
      if (file) cores.add(file[0]);
    });
    await page.reload();
    await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
    await page.waitForLoadState('networkidle');
    expect([...cores].sort()).toEqual(['radon_core.js', 'radon_core_wasm.js']);
    cores.clear();
    // The sample-sheet page's worker loads its core once the page is idle.
    await page.goto(new URL('samples.html', address).href);
    await expect.poll(() => [...cores].sort()).toEqual(['radon_sheets.js', 'radon_sheets.wasm']);
    await page.waitForLoadState('networkidle');
    expect([...cores].sort()).toEqual(['radon_sheets.js', 'radon_sheets.wasm']);
  });
});

test('where the browser will not compile the core synchronously, it is compiled asynchronously', async ({ page }) => {
  // As older Chromium versions do above 4 KB on the page's thread.
  await page.addInitScript(() => {
    const Module = WebAssembly.Module;
    WebAssembly.Module = function (bytes) {
      if (bytes.byteLength > 4096) throw new RangeError('WebAssembly.Compile is disallowed on the main thread');
      return new Module(bytes);
    };
  });
  await page.reload();
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  await setField(page, 'AirConcentrationEdit', '1000');
  await page.click('#CalculateButton');
  expect(await value(page, 'WaterConcentrationEdit')).toBe('1.541');
});

test('works offline once loaded', async ({ page, context }) => {
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  await page.reload();  // now under the service worker
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  await context.setOffline(true);
  await page.reload();
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  await setField(page, 'AirConcentrationEdit', '1000');
  await page.click('#CalculateButton');
  expect(await value(page, 'WaterConcentrationEdit')).toBe('1.541');
  await context.setOffline(false);
});

test.describe('on a phone', () => {
  test.use({ viewport: { width: 360, height: 740 } });
  test('the page is one column in reading order', async ({ page }) => {
    const order = ['Label4', 'ConfigurationMemo', 'SaveButton', 'OpenButton', 'WaterVolumeEdit',
      'AirVolumeEdit', 'CorrectionEdit', 'Label5', 'WaterTemperatureEdit', 'ConversionFactorEdit',
      'AirConcentrationEdit', 'WaterConcentrationEdit', 'CalculateButton'];
    let previous = -1;
    for (const id of order) {
      const box = await page.locator(`#${id}`).boundingBox();
      expect(box.y, id).toBeGreaterThan(previous);
      expect(box.x + box.width, id).toBeLessThanOrEqual(360);
      previous = box.y;
    }
  });

  test('Tab goes down the screen', async ({ page }) => {
    await page.focus('#ConfigurationMemo');
    const seen = [];
    for (let i = 0; i < 11; i++) {
      const focused = await page.evaluate(() => ({ id: document.activeElement.id,
        y: document.activeElement.getBoundingClientRect().top + window.scrollY }));
      seen.push(focused);
      await page.keyboard.press('Tab');
    }
    expect(seen.map((element) => element.id)).toEqual(['ConfigurationMemo', 'SaveButton', 'OpenButton',
      'WaterVolumeEdit', 'AirVolumeEdit', 'CorrectionEdit', 'WaterTemperatureEdit', 'ConversionFactorEdit',
      'AirConcentrationEdit', 'WaterConcentrationEdit', 'CalculateButton']);
    for (let i = 1; i < seen.length; i++) expect(seen[i].y, seen[i].id).toBeGreaterThan(seen[i - 1].y);
  });

  test('everything a finger taps is at least 44 x 44 px', async ({ page }) => {
    const targets = ['SaveButton', 'OpenButton', 'CalculateButton', 'ConfigurationMemo', ...fields];
    const small = async (ids) => (await Promise.all(ids.map(async (id) => {
      const box = await page.locator(`#${id}`).boundingBox();
      return box.width >= 44 && box.height >= 44 ? null : `${id} ${box.width} x ${box.height}`;
    }))).filter(Boolean);
    expect(await small(targets)).toEqual([]);
    await setField(page, 'WaterVolumeEdit', 'x');
    await page.click('#CalculateButton');
    await expect(page.locator('#ErrorReport')).toBeVisible();
    expect(await small(['ErrorOkButton'])).toEqual([]);
  });
});

test.describe('accessibility', () => {
  // axe is injected as a script of its own, which the page's policy forbids.
  test.use({ bypassCSP: true });
  test('an automated audit finds no violation', async ({ page }) => {
    await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
    const results = await page.evaluate(async () => window.axe.run());
    expect(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`)).toEqual([]);
    // Units are announced with their fields.
    for (const [id, unit] of [['WaterVolumeEdit', 'ml'], ['WaterTemperatureEdit', '°C'],
      ['AirConcentrationEdit', 'Bq/m³'], ['WaterConcentrationEdit', 'Bq/L']]) {
      await expect(page.locator(`#${id}`)).toHaveAccessibleDescription(unit);
    }
  });
});

test('a picture of the page for the README', async ({ page }) => {
  test.skip(!process.env.RADON_WEB_SCREENSHOT, 'set RADON_WEB_SCREENSHOT to a file to take it');
  await page.setViewportSize({ width: 410 + 70, height: 545 });
  await setField(page, 'AirConcentrationEdit', '1000');
  await page.click('#CalculateButton');
  await page.screenshot({ path: process.env.RADON_WEB_SCREENSHOT });
});

test('SAVE offers the file system picker the desktop program\'s filter', async ({ page }) => {
  // A picker that records what it was offered and what was written.
  await page.addInitScript(() => {
    window.showSaveFilePicker = async (options) => {
      window.pickerOptions = options;
      return {
        name: options.suggestedName,
        createWritable: async () => ({
          write: async (blob) => { window.written = Array.from(new Uint8Array(await blob.arrayBuffer())); },
          close: async () => {},
        }),
      };
    };
  });
  await page.reload();
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  await page.click('#SaveButton');
  await page.waitForFunction(() => window.written !== undefined);
  const options = await page.evaluate(() => window.pickerOptions);
  expect(options.suggestedName).toBe('configuration.wsa');
  expect(options.types[0].description).toBe('Configuration files (*.wsa)');
  expect(options.types[0].accept['application/octet-stream']).toEqual(['.wsa']);
  const written = Buffer.from(await page.evaluate(() => window.written));
  expect(written.equals(readFileSync(join(dataFolder, 'startup.wsa')))).toBe(true);
});
