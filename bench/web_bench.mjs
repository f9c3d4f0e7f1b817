// The browser edition's size and readiness, in headless Chromium: the bytes
// of everything the page loads, and the time from navigation until CALCULATE
// works, beside the same page without the core (its module replaced by one
// that only marks the page ready). Medians of RUNS runs, each in a fresh
// browser context (nothing cached).
// Usage: node bench/web_bench.mjs BUILT_PAGE_FOLDER [RUNS]
import { cpSync, mkdtempSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromium } from '../tests/web/node_modules/@playwright/test/index.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const page = resolve(process.argv[2] ?? 'build/web');
const runs = Number(process.argv[3] ?? 15);

const withoutCore = mkdtempSync(join(tmpdir(), 'radon-web-bench-'));
cpSync(page, withoutCore, { recursive: true });
writeFileSync(join(withoutCore, 'app.js'), "document.body.dataset.ready = 'true';\n");

async function serve(folder) {
  const server = spawn(process.execPath, [join(here, '..', 'web', 'serve.mjs'), folder, '0']);
  const address = await new Promise((found) => server.stdout.once('data', (line) => found(String(line).trim())));
  return { server, address };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure(browser, address, folder) {
  const times = [];
  let bytes = 0;
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext({ serviceWorkers: 'block' });
    const tab = await context.newPage();
    const requested = new Set();
    tab.on('request', (request) => requested.add(new URL(request.url()).pathname));
    await tab.goto(address, { waitUntil: 'commit' });
    await tab.waitForFunction(() => document.body?.dataset.ready === 'true');
    times.push(await tab.evaluate(() => performance.now()));
    await tab.waitForLoadState('networkidle');
    bytes = [...requested].reduce((sum, path) =>
      sum + statSync(join(folder, path.endsWith('/') ? `${path}index.html` : path)).size, 0);
    await context.close();
  }
  return { time: median(times), bytes };
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const results = {};
for (const [name, folder] of [['page', page], ['without core', withoutCore]]) {
  const { server, address } = await serve(folder);
  results[name] = await measure(browser, address, folder);
  server.kill();
}
await browser.close();

console.log(`medians of ${runs} runs, headless Chromium`);
console.log('                 ready (ms)   bytes loaded');
for (const [name, result] of Object.entries(results)) {
  console.log(`${name.padEnd(16)} ${result.time.toFixed(1).padStart(10)}   ${String(result.bytes).padStart(12)}`);
}
const ratio = results.page.time / results['without core'].time;
console.log(`ratio            ${ratio.toFixed(2).padStart(10)}   (aims: under 300 KB in all, ready within 1.5 x)`);
