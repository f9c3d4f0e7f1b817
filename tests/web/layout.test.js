// The page's layout at desktop width against the window's form
// (application/main_window.ui): every control where the form puts it, so the
// two cannot drift apart. Labels are text: each starts where the form's
// label does and stays inside it.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect, projectRoot } from './fixtures.js';

const form = readFileSync(join(projectRoot, 'application', 'main_window.ui'), 'utf8');
const widgets = [...form.matchAll(/<widget class="(\w+)" name="(\w+)">\s*<property name="geometry">\s*<rect>\s*<x>(\d+)<\/x>\s*<y>(\d+)<\/y>\s*<width>(\d+)<\/width>\s*<height>(\d+)<\/height>/g)]
  .map(([, kind, name, x, y, width, height]) => ({ kind, name, x: +x, y: +y, width: +width, height: +height }));
const window = widgets.find((widget) => widget.name === 'TMainWindow');
const controls = widgets.filter((widget) => widget !== window);

// Positions relative to the window's own box, in CSS pixels; a label's is
// the box of its text.
async function boxesOf(page) {
  return page.evaluate((list) => {
    const origin = document.getElementById('MainWindow').getBoundingClientRect();
    return Object.fromEntries([{ name: 'MainWindow' }, ...list].map(({ name, kind }) => {
      const element = document.getElementById(name);
      let box = element.getBoundingClientRect();
      if (kind === 'QLabel') {
        const text = document.createRange();
        text.selectNodeContents(element);
        const lines = text.getBoundingClientRect();
        box = { left: box.left, top: box.top, width: lines.right - box.left, height: lines.bottom - box.top };
      }
      return [name, { x: box.left - origin.left, y: box.top - origin.top, width: box.width, height: box.height }];
    }));
  }, controls.map(({ name, kind }) => ({ name, kind })));
}

test.describe('at desktop width', () => {
  test.use({ viewport: { width: 1280, height: 800 } });

  test('every control stands where the window\'s form puts it', async ({ page }) => {
    expect(window, 'the form names its window').toBeDefined();
    const boxes = await boxesOf(page);
    expect([boxes.MainWindow.width, boxes.MainWindow.height]).toEqual([window.width, window.height]);
    for (const control of controls) {
      const box = boxes[control.name];
      const where = `${control.name} (${control.kind})`;
      expect.soft(box.x, where).toBeCloseTo(control.x, 0);
      expect.soft(box.y, where).toBeCloseTo(control.y, 0);
      if (control.kind === 'QLabel') {
        // The page's font may draw a text up to a pixel wider than the form's.
        expect.soft(box.x + box.width, where).toBeLessThanOrEqual(control.x + control.width + 1);
        expect.soft(box.y + box.height, where).toBeLessThanOrEqual(control.y + control.height + 0.5);
      } else {
        expect.soft(box.width, where).toBeCloseTo(control.width, 0);
        expect.soft(box.height, where).toBeCloseTo(control.height, 0);
      }
    }
  });
});

// Boxes of the visible parts that must never cover one another: each label's
// text, each field, unit and button.
async function overlaps(page) {
  return page.evaluate(() => {
    const parts = [...document.querySelectorAll('#MainWindow h2, #MainWindow label, #MainWindow .unit, ' +
      '#MainWindow input, #MainWindow textarea, #MainWindow button, #PrintDescription')];
    const boxes = parts.map((element) => {
      let box = element.getBoundingClientRect();
      if (!['INPUT', 'TEXTAREA', 'BUTTON'].includes(element.tagName)) {
        const text = document.createRange();
        text.selectNodeContents(element);
        box = text.getBoundingClientRect();
      }
      return { id: element.id, box };
    });
    const found = [];
    for (const [index, a] of boxes.entries()) {
      for (const b of boxes.slice(index + 1)) {
        const across = Math.min(a.box.right, b.box.right) - Math.max(a.box.left, b.box.left);
        const down = Math.min(a.box.bottom, b.box.bottom) - Math.max(a.box.top, b.box.top);
        if (across > 0.5 && down > 0.5) found.push(`${a.id} ${b.id}`);
      }
    }
    return found;
  });
}

// A reader's text spacing (WCAG 1.4.12's bookmarklet) and larger text.
const spacing = '* { line-height: 1.5 !important; letter-spacing: 0.12em !important; ' +
  'word-spacing: 0.16em !important; } p { margin-bottom: 2em !important; }';
const larger = ':root, h2, input.result, #MainWindow * { font-size: 17px !important; }';
const readerStyles = { 'text spacing': spacing, 'larger text': larger, 'both': spacing + larger };

for (const viewport of [{ width: 1280, height: 800 }, { width: 360, height: 740 }]) {
  test.describe(`${viewport.width} px wide`, () => {
    // A reader's style sheet is theirs, not the page's: the page's policy does not apply.
    test.use({ viewport, bypassCSP: true });
    test('nothing overlaps, with the reader\'s own text settings too', async ({ page }) => {
      expect(await overlaps(page)).toEqual([]);
      for (const [name, style] of Object.entries(readerStyles)) {
        await page.reload();
        await page.addStyleTag({ content: style });
        expect(await overlaps(page), name).toEqual([]);
      }
    });
  });
}

test('a printout has the title, the date, every field and the whole description, no buttons', async ({ page }) => {
  const description = Array.from({ length: 12 }, (_, line) => `Messstelle ${line + 1}`).join('\n');
  await page.locator('#ConfigurationMemo').fill(description);
  await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
  await page.emulateMedia({ media: 'print' });
  await expect(page.locator('#PrintTitle')).toHaveText('Vantreo Radon in Water Calculator');
  await expect(page.locator('#PrintDate')).toHaveText(/\d/);
  const printed = page.locator('#PrintDescription');
  await expect(printed).toHaveText(description);
  expect(await printed.evaluate((element) => element.scrollHeight <= element.clientHeight)).toBe(true);
  for (const id of ['SaveButton', 'OpenButton', 'CalculateButton', 'ConfigurationMemo']) {
    await expect(page.locator(`#${id}`), id).toBeHidden();
  }
  for (const id of ['WaterVolumeEdit', 'AirVolumeEdit', 'CorrectionEdit', 'WaterTemperatureEdit',
    'ConversionFactorEdit', 'AirConcentrationEdit', 'WaterConcentrationEdit',
    'Label6', 'Label7', 'Label8', 'Label15', 'Label16']) {
    await expect(page.locator(`#${id}`), id).toBeVisible();
  }
  expect(await overlaps(page)).toEqual([]);
});
