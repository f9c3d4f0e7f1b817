// The sample-sheet page and its report on every screen and at every size: a
// phone, a portrait tablet, a desktop at 200 % zoom; long reports by
// keyboard and without a freeze; sheets beyond what a report shows.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { projectRoot, commandLine } from './fixtures.js';
import { test, expect, header, file } from './samples_fixtures.js';

const exampleSheet = join(projectRoot, 'docs', 'example-sheet.csv');

// Where the labels and the values of a narrow report's cells stand: each
// labelled cell's label (its ::before, as wide as the label column) and the
// box of every piece of its content (each text and element), from
// getBoundingClientRect.
function cellPlaces() {
  const places = [];
  for (const cell of document.querySelectorAll('tr.sample td[data-label]')) {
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
    places.push({ label: cell.dataset.label, labelLeft, labelRight, right: box.right, pieces });
  }
  return places;
}

function expectColumns(places, where) {
  expect(places.length, where).toBeGreaterThan(20);
  for (const place of places) {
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
