// The sample-sheet page on 1,000- and 10,000-row sheets, in headless
// Chromium: the time from choosing the sheet until the table is complete and
// scrolls (it tells readers every row: aria-rowcount), and until the report
// is made too (the status gives the counts), beside radon-in-water-cli
// evaluating the same sheet (results and report), in the same run; and the
// page's longest main-thread task meanwhile (Chromium's long tasks, 50 ms and
// more), which says whether the page kept answering. Each page run in a fresh
// browser context, so the core loads as on a first sheet. Medians of RUNS runs.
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
const Sizes = [1000, 10000];

const scratch = mkdtempSync(join(tmpdir(), 'radon-samples-bench-'));
function sheetOf(rows) {
  let sheet = 'sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,'
    + 'displayed_concentration_bq_m3,sampled_at,analysed_at,u_displayed_concentration_bq_m3\n';
  for (let row = 0; row < rows; row++) {
    sheet += `S${row},100,130,1,${row % 30},${1000 + row},2026-03-01T08:00Z,2026-03-02T09:30Z,10 %\n`;
  }
  const file = join(scratch, `sheet-${rows}.csv`);
  writeFileSync(file, sheet);
  return file;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function cliRun(sheet) {
  const start = process.hrtime.bigint();
  execFileSync(cli, ['evaluate', sheet, '-o', join(scratch, 'results.csv'), '--report', join(scratch, 'report.html')]);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

async function pageRun(browser, address, sheet, rows) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(new URL('samples.html', address).href);
  await page.waitForSelector('body[data-ready="true"]');
  await page.evaluate(() => {
    window.longestTask = 0;
    new PerformanceObserver((list) => {
      for (const task of list.getEntries()) window.longestTask = Math.max(window.longestTask, task.duration);
    }).observe({ type: 'longtask' });
  });
  const start = Date.now();
  await page.setInputFiles('#SampleSheet', sheet);
  await page.waitForFunction((count) => document.getElementById('Results').getAttribute('aria-rowcount') === count
    && document.querySelector('#Results tbody tr'), String(rows + 1), { timeout: 600_000, polling: 10 });
  const time = Date.now() - start;
  await page.waitForFunction(() => document.getElementById('SheetStatus').textContent.includes('samples,'),
    null, { timeout: 600_000, polling: 10 });
  const withReport = Date.now() - start;
  const longest = await page.evaluate(() => window.longestTask);
  await context.close();
  return { time, withReport, longest };
}

const server = spawn(process.execPath, [join(here, '..', 'web', 'serve.mjs'), folder, '0']);
const address = await new Promise((found) => server.stdout.once('data', (line) => found(String(line).trim())));
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const lines = [];
for (const rows of Sizes) {
  const sheet = sheetOf(rows);
  const cliTimes = [];
  const pageTimes = [];
  const reportTimes = [];
  const longest = [];
  // Alternating rounds: whatever else the machine does meets both alike.
  for (let run = 0; run < runs; run++) {
    cliTimes.push(cliRun(sheet));
    const measured = await pageRun(browser, address, sheet, rows);
    pageTimes.push(measured.time);
    reportTimes.push(measured.withReport);
    longest.push(measured.longest);
  }
  const page = median(pageTimes);
  const line = median(cliTimes);
  const withReport = median(reportTimes);
  lines.push(`${String(rows).padStart(6)} rows   ${page.toFixed(0).padStart(8)}   ${line.toFixed(0).padStart(8)}   `
    + `${(page / line).toFixed(1).padStart(6)}x   ${withReport.toFixed(0).padStart(8)}   `
    + `${(withReport / line).toFixed(1).padStart(6)}x   ${Math.max(...longest).toFixed(0).padStart(8)}`);
}
await browser.close();
server.kill();

console.log(`sample-sheet page beside radon-in-water-cli on the same sheets; medians of ${runs} alternating runs`);
console.log('  sheet        table (ms)  cli (ms)   ratio   +report (ms)  ratio   longest main-thread task (ms)');
for (const line of lines) console.log(line);
console.log('table: choosing the sheet to a complete table; +report: and the report made; cli: results and report;');
console.log('aims: the table of 10,000 rows within 5x the cli, no task over 100 ms');
