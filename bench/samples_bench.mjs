// The sample-sheet page on a 10,000-row sheet, in headless Chromium: the time
// from choosing the sheet until the table is complete, beside
// radon-in-water-cli evaluating the same sheet (results and report).
// Medians of RUNS runs.
// Usage: node bench/samples_bench.mjs BUILT_PAGE_FOLDER CLI [RUNS]
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { execFileSync, spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromium } from '../tests/web/node_modules/@playwright/test/index.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const folder = resolve(process.argv[2] ?? 'build/web');
const cli = resolve(process.argv[3] ?? 'build/bench/cli/radon-in-water-cli');
const runs = Number(process.argv[4] ?? 5);
const Rows = 10000;

let sheet = 'sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,'
  + 'displayed_concentration_bq_m3,sampled_at,analysed_at,u_displayed_concentration_bq_m3\n';
for (let row = 0; row < Rows; row++) {
  sheet += `S${row},100,130,1,${row % 30},${1000 + row},2026-03-01T08:00Z,2026-03-02T09:30Z,10 %\n`;
}
const scratch = mkdtempSync(join(tmpdir(), 'radon-samples-bench-'));
const sheetFile = join(scratch, 'sheet.csv');
writeFileSync(sheetFile, sheet);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const cliTimes = [];
for (let run = 0; run < runs; run++) {
  const start = process.hrtime.bigint();
  execFileSync(cli, ['evaluate', sheetFile, '-o', join(scratch, 'results.csv'), '--report', join(scratch, 'report.html')]);
  cliTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
}

const server = spawn(process.execPath, [join(here, '..', 'web', 'serve.mjs'), folder, '0']);
const address = await new Promise((found) => server.stdout.once('data', (line) => found(String(line).trim())));
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const pageTimes = [];
for (let run = 0; run < runs; run++) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(new URL('samples.html', address).href);
  await page.waitForSelector('body[data-ready="true"]');
  const start = Date.now();
  await page.setInputFiles('#SampleSheet', sheetFile);
  await page.waitForFunction(() => document.getElementById('SheetStatus').textContent.includes('samples,'),
    null, { timeout: 600_000, polling: 50 });
  pageTimes.push(Date.now() - start);
  await context.close();
}
await browser.close();
server.kill();

const page = median(pageTimes);
const line = median(cliTimes);
console.log(`sample sheet, ${Rows} rows: page ${page.toFixed(0)} ms (choosing the sheet to a complete table), `
  + `radon-in-water-cli ${line.toFixed(0)} ms (results and report); ${(page / line).toFixed(1)}x`);
