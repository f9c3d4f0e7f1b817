// The report on paper: printed by Debian's chromium to an A4 PDF, every word
// of it lies within the page's margins, whatever a sheet gives it to show
// (a location, limits, long numbers), and it names every sample.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test, expect, file } from './samples_fixtures.js';

// A4 is 595.28 pt wide; the report's @page leaves 12 mm each side.
const rightMargin = 595.28 - (12 / 25.4) * 72;

function havePdfToText() {
  try {
    execFileSync('pdftotext', ['-v'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

// Every word of the PDF with its right edge, from poppler's boxes.
function words(pdf) {
  const boxes = execFileSync('pdftotext', ['-bbox', pdf, '-'], { encoding: 'utf8' });
  return [...boxes.matchAll(/<word xMin="[\d.]+" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)<\/word>/g)]
    .map((match) => ({ right: Number(match[1]), text: match[2] }));
}

test('the printed report keeps every word within the page and names every sample', async ({ page, browser }) => {
  test.skip(!havePdfToText(), 'needs poppler-utils to read the PDF');
  const lines = ['sample,location,water_volume_ml,air_volume_ml,correction,water_temperature_c,'
    + 'displayed_concentration_bq_m3,u_displayed_concentration_bq_m3,sampled_at,analysed_at,'
    + 'decision_threshold_bq_m3,detection_limit_bq_m3'];
  const readings = [50, 800, 3000, 40000, 200000, 3300000];
  for (let i = 0; i < 24; i += 1) {
    lines.push(`W${i + 1},Brunnen Nord-Ost Hausanschluss ${i},100,130,1.02,${5 + (i % 20)},`
      + `${readings[i % readings.length]},10 %,2026-03-02T07:40Z,2026-03-03T09:15Z,${i % 2 ? 300 : 900},`
      + `${i % 3 ? 1800 : 9000}`);
  }
  await page.setInputFiles('#SampleSheet', file('limits.csv', `${lines.join('\n')}\n`));
  await expect(page.locator('#SheetStatus')).toHaveText('limits.csv: 24 samples, 0 failed.');
  // The page's table says what the report says of a result below its
  // threshold: below its detection limit (9000 Bq/m³ as the water's, 18.53
  // Bq/L, rounded up), no measured value, never above the level.
  await expect(page.locator('#Results tbody tr').nth(0)).toContainText('not detected (< 19)');
  await expect(page.locator('#Results tbody tr').nth(0)).not.toContainText('above');
  await expect(page.locator('#Results tbody tr').nth(1)).not.toContainText('not detected');
  const frame = await (await page.locator('#Report').elementHandle()).contentFrame();
  await frame.waitForSelector('svg.chart');
  const html = await frame.content();
  expect(html).toContain('not detected (&lt; 19)');
  expect(html).toContain('above the required detection limit');

  const paper = await browser.newPage();
  await paper.setContent(html);
  const folder = mkdtempSync(join(tmpdir(), 'radon-report-'));
  try {
    const pdf = join(folder, 'report.pdf');
    await paper.pdf({ path: pdf, preferCSSPageSize: true });
    const printed = words(pdf);
    const beyond = printed.filter((word) => word.right > rightMargin + 0.5);
    expect(beyond, JSON.stringify(beyond.slice(0, 5))).toHaveLength(0);
    for (let i = 1; i <= 24; i += 1) {
      expect(printed.some((word) => word.text === `W${i}`), `W${i}`).toBe(true);
    }
    expect(printed.some((word) => word.text === 'Hausanschluss')).toBe(true);
  } finally {
    rmSync(folder, { recursive: true, force: true });
    await paper.close();
  }
});
