// A 10,000-sample report in Debian's Chromium, and beside it the same sheet's
// report from another radon-in-water-cli where one is given (an earlier
// build, say): its size, its
// elements, the time headless Chromium takes to open it (from the start of
// the navigation to the first frame after its load event, in a fresh browser
// each time) and the browser's peak memory meanwhile, and the time and peak
// memory of Chromium's own print to an A4 PDF (chromium --headless
// --print-to-pdf, as the printed-report checks print). Memory is the
// proportional set size (PSS) of all the browser's processes together,
// sampled every 50 ms: a renderer, the browser and its helpers share pages,
// and PSS counts each shared page once. Beside them a bare table of as many
// rows and cells as the report's table (a report that writes its results as
// lines has none: as many as this sheet's table had), each cell a digit, no
// style: what any table of a cell per sample and column costs this browser,
// whatever the cells hold. Alternating rounds, medians.
// Usage: node bench/report_bench.mjs CLI [ROUNDS [BASELINE_CLI]]
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from '../tests/web/node_modules/@playwright/test/index.mjs';

const clis = { report: resolve(process.argv[2] ?? 'build/bench/cli/radon-in-water-cli') };
const rounds = Number(process.argv[3] ?? 3);
if (process.argv[4]) clis.before = resolve(process.argv[4]);
// REPORT_SAMPLES=N measures a sheet of N samples instead.
const Samples = Number(process.env.REPORT_SAMPLES ?? 10000);
const Chromium = '/usr/bin/chromium';

const scratch = mkdtempSync(join(tmpdir(), 'radon-report-bench-'));

// A day's sheet as a lab's is: a location, times, the reading's uncertainty
// and the limits, results above, near and below the level.
function sheet() {
  let text = 'sample,location,water_volume_ml,air_volume_ml,correction,water_temperature_c,'
    + 'displayed_concentration_bq_m3,u_displayed_concentration_bq_m3,sampled_at,analysed_at,'
    + 'decision_threshold_bq_m3,detection_limit_bq_m3\n';
  for (let row = 0; row < Samples; row++) {
    text += `S${row},Well ${row % 37},100,130,1,${row % 30},${500 + (row * 7919) % 200000},10 %,`
      + '2026-03-01T08:00Z,2026-03-02T09:30Z,200,400\n';
  }
  const file = join(scratch, 'sheet.csv');
  writeFileSync(file, text);
  return file;
}

// The report's table with nothing but a digit in each cell: `columns` cells
// in each of the samples' rows.
function bareTable(columns) {
  const row = `<tr>${'<td>1</td>'.repeat(columns)}</tr>\n`;
  const file = join(scratch, 'bare.html');
  writeFileSync(file, `<!DOCTYPE html>\n<html lang="en"><meta charset="utf-8"><title>Bare table</title>\n<table>\n${row.repeat(Samples)}</table>\n</html>\n`);
  return file;
}

// The processes below `root` (itself included), from /proc.
function tree(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch { /* ended meanwhile */ }
  }
  const found = [root];
  for (let at = 0; at < found.length; at++) found.push(...(children.get(found[at]) ?? []));
  return found;
}

function pss(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const line = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (line) total += Number(line[1]) * 1024;
    } catch { /* ended meanwhile */ }
  }
  return total;
}

// Samples the memory of `root`'s processes (without `without`) until stop().
function peakMemory(root, without = []) {
  let peak = 0;
  const sample = () => {
    peak = Math.max(peak, pss(tree(root).filter((pid) => !without.includes(pid))));
  };
  const timer = setInterval(sample, 50);
  return () => { clearInterval(timer); sample(); return peak; };
}

async function open(report) {
  const browser = await chromium.launch({ executablePath: Chromium, args: ['--no-sandbox'] });
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  // Playwright runs in this process: the browser's processes are its
  // children.
  const stop = peakMemory(process.pid, [process.pid]);
  const start = performance.now();
  await page.goto(pathToFileURL(report).href, { waitUntil: 'load', timeout: 600_000 });
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const time = performance.now() - start;
  const memory = stop();
  const elements = await page.evaluate(() => document.getElementsByTagName('*').length);
  await browser.close();
  return { time, memory, elements };
}

function print(report, pdf) {
  return new Promise((done, failed) => {
    const start = performance.now();
    const child = spawn(Chromium, ['--headless', '--no-sandbox', '--disable-gpu', '--no-pdf-header-footer',
      `--print-to-pdf=${pdf}`, pathToFileURL(report).href], { stdio: 'ignore' });
    const stop = peakMemory(child.pid);
    child.on('error', failed);
    child.on('exit', (status) => {
      const memory = stop();
      if (status !== 0) failed(new Error(`chromium printed with status ${status}`));
      done({ time: performance.now() - start, memory });
    });
  });
}

function pages(pdf) {
  try {
    return Number(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }).match(/^Pages:\s+(\d+)/m)[1]);
  } catch {
    return NaN;  // no poppler-utils
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const megabytes = (bytes) => (bytes / 1e6).toFixed(1);
const gibibytes = (bytes) => (bytes / 2 ** 30).toFixed(2);

try {
  const file = sheet();
  const measured = {};
  for (const [name, cli] of Object.entries(clis)) {
    const report = join(scratch, `${name}.html`);
    execFileSync(cli, ['evaluate', file, '-o', join(scratch, `${name}.csv`), '--report', report], { env: { TZ: 'UTC' } });
    measured[name] = { report, bytes: statSync(report).size, opens: [], prints: [] };
  }
  // The cells of a sample's row in the first report with a table; a report
  // that writes its results as lines has none, and this sheet's table had 10.
  let columns = 10;
  for (const entry of Object.values(measured)) {
    const html = readFileSync(entry.report, 'utf8');
    const row = html.indexOf('<tr class="sample">');
    if (row < 0) continue;
    columns = html.slice(row, html.indexOf('</tr>', row)).split('<td').length - 1;
    break;
  }
  const bare = bareTable(columns);
  measured[`bare ${columns}`] = { report: bare, bytes: statSync(bare).size, opens: [], prints: [] };
  // Alternating rounds: whatever else the machine does meets both alike.
  for (let round = 0; round < rounds; round++) {
    for (const [name, entry] of Object.entries(measured)) {
      entry.opens.push(await open(entry.report));
      const pdf = join(scratch, `${name}.pdf`);
      entry.prints.push(await print(entry.report, pdf));
      entry.pages = pages(pdf);
    }
  }
  console.log(`The report of ${Samples.toLocaleString('en')} samples in ${execFileSync(Chromium, ['--version'], { encoding: 'utf8' }).trim()}, `
    + `medians of ${rounds} alternating rounds (memory: PSS of all the browser's processes):`);
  for (const [name, entry] of Object.entries(measured)) {
    const at = (list, key) => median(list.map((item) => item[key]));
    console.log(`  ${name.padEnd(8)} ${megabytes(entry.bytes)} MB of HTML, ${entry.opens[0].elements} elements; `
      + `opens in ${(at(entry.opens, 'time') / 1000).toFixed(2)} s at ${gibibytes(at(entry.opens, 'memory'))} GiB; `
      + `prints ${entry.pages} pages in ${(at(entry.prints, 'time') / 1000).toFixed(1)} s at ${gibibytes(at(entry.prints, 'memory'))} GiB`);
  }
  const { before, report } = measured;
  if (before) {
    const ratio = (key, list) => (median(report[list].map((item) => item[key]))
      / median(before[list].map((item) => item[key]))).toFixed(2);
    console.log(`  report/before: size ${(report.bytes / before.bytes).toFixed(2)}, `
      + `elements ${(report.opens[0].elements / before.opens[0].elements).toFixed(2)}, `
      + `open ${ratio('time', 'opens')} (memory ${ratio('memory', 'opens')}), `
      + `print ${ratio('time', 'prints')} (memory ${ratio('memory', 'prints')})`);
  }
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
