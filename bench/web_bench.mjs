// The browser edition's loading, in headless Chromium: the time from
// navigation until CALCULATE works (the page marks itself ready), and the
// bytes the server sends.
//  - unthrottled: the page beside the same page without the core (app.js
//    replaced by what the page does once its core is in: its controls
//    enabled, the page marked ready), and the end of the first frame after
//    each is ready; the sample-sheet page likewise (its module replaced by
//    one that only marks it ready), ready when a sheet can be chosen;
//  - on a slow link (Chromium's network emulation: 2,000 ms latency,
//    50,000 B/s each way): the page beside a blank page, and the floor for
//    the page: the blank page's time, one more round trip (everything after
//    the HTML in parallel) and all the page's bytes at the link's rate;
//  - a first visit with the service worker: the bytes sent in all (a file
//    fetched twice counts twice) and the time until the page works offline.
// Medians of RUNS runs (a third of them on the slow link), each in a fresh
// browser context (nothing cached); the pages compared take turns.
// Usage: node bench/web_bench.mjs BUILT_PAGE_FOLDER [RUNS]
import { cpSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromium } from '../tests/web/node_modules/@playwright/test/index.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const page = resolve(process.argv[2] ?? 'build/web');
const runs = Number(process.argv[3] ?? 15);
const slowRuns = Math.max(3, Math.round(runs / 3));
const slowLink = { offline: false, latency: 2000, downloadThroughput: 50_000, uploadThroughput: 50_000 };

const scratch = mkdtempSync(join(tmpdir(), 'radon-web-bench-'));
const withoutCore = join(scratch, 'without-core');
cpSync(page, withoutCore, { recursive: true });
// The calculator without its core does what the page does once its core is
// in, and nothing else: the buttons enabled, the status line cleared, the
// page marked ready. The page's own set-up before the core (loading.js)
// runs in both.
writeFileSync(join(withoutCore, 'app.js'), `for (const button of document.querySelectorAll('main button')) button.disabled = false;
document.getElementById('MainWindow').removeAttribute('aria-busy');
document.getElementById('StatusBar').dataset.state = 'ready';
document.getElementById('StatusText').textContent = '';
document.body.dataset.ready = 'true';
`);
writeFileSync(join(withoutCore, 'samples.js'), "document.body.dataset.ready = 'true';\n");
const html = readFileSync(join(page, 'index.html'), 'utf8');
writeFileSync(join(withoutCore, 'index.html'), html.replace(/<link rel="(modulepreload|preload)" href="(radon_core|core_interface)[^>]*>\n/g, ''));
const blank = join(scratch, 'blank');
cpSync(page, blank, { recursive: true });
writeFileSync(join(blank, 'index.html'), '<!doctype html><title>blank</title><body data-ready="true">\n');

// web/serve.mjs on FOLDER, counting the bytes it sends.
async function serve(folder) {
  const server = spawn(process.execPath, [join(here, '..', 'web', 'serve.mjs'), folder, '0', '--log']);
  const served = { server, bytes: 0 };
  let first = true;
  served.address = await new Promise((found) => server.stdout.on('data', (chunk) => {
    for (const line of String(chunk).trim().split('\n')) {
      if (first) {
        first = false;
        found(line.trim());
      } else {
        served.bytes += Number(line.split(' ')[2] ?? 0);
      }
    }
  }));
  return served;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Navigation until the page is ready (and, with the service worker, until
// it controls the page, i.e. the page works offline); server bytes per run.
// The sites ({folder, path}) take turns run by run, so that what else the
// machine does meanwhile falls on each of them alike.
async function measure(browser, sites, { count, link, worker }) {
  const served = [];
  for (const site of sites) served.push(await serve(site.folder));
  const results = sites.map(() => ({ times: [], shown: [], offline: [], bytes: [] }));
  for (let run = 0; run < count; run++) {
    for (const [index, site] of sites.entries()) {
      const { times, shown, offline, bytes } = results[index];
      const context = await browser.newContext({ serviceWorkers: worker ? 'allow' : 'block' });
      // The moment the page marks itself ready, stamped in the page: waiting
      // for it from here would add Playwright's polling to every time.
      // And the end of the first frame after it (a message posted from that
      // frame's animation callback arrives once the frame is drawn): when the
      // ready form can be seen.
      await context.addInitScript(() => {
        new MutationObserver((_, observer) => {
          if (document.body?.dataset.ready !== 'true') return;
          window.radonReadyAt = performance.now();
          observer.disconnect();
          requestAnimationFrame(() => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => { window.radonShownAt = performance.now(); };
            channel.port2.postMessage(null);
          });
        }).observe(document, { attributes: true, childList: true, subtree: true });
      });
      const tab = await context.newPage();
      if (link) {
        const session = await context.newCDPSession(tab);
        await session.send('Network.enable');
        await session.send('Network.emulateNetworkConditions', link);
      }
      const before = served[index].bytes;
      // Waiting for the load event first: a wait for a condition runs
      // Playwright's own script in the page, several milliseconds of the
      // page's thread that would otherwise fall into the times measured.
      await tab.goto(new URL(site.path ?? '', served[index].address).href, { waitUntil: 'load', timeout: 120_000 });
      await tab.waitForFunction(() => document.body?.dataset.ready === 'true', null, { timeout: 120_000 });
      await tab.waitForFunction(() => window.radonShownAt !== undefined, null, { timeout: 120_000 });
      const [readyAt, shownAt] = await tab.evaluate(() => [window.radonReadyAt, window.radonShownAt]);
      times.push(readyAt);
      shown.push(shownAt);
      if (worker) {
        await tab.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 120_000 });
        offline.push(await tab.evaluate(() => performance.now()));
      }
      await tab.waitForLoadState('networkidle');
      await new Promise((done) => setTimeout(done, 300));
      bytes.push(served[index].bytes - before);
      await context.close();
    }
  }
  for (const { server } of served) server.kill();
  return results.map(({ times, shown, offline, bytes }) => (
    { time: median(times), shown: median(shown), offline: worker ? median(offline) : null, bytes: median(bytes) }));
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const [calculator, calculatorWithoutCore] =
  await measure(browser, [{ folder: page }, { folder: withoutCore }], { count: runs });
const [samples, samplesWithoutCore] = await measure(browser,
  [{ folder: page, path: 'samples.html' }, { folder: withoutCore, path: 'samples.html' }], { count: runs });
const fast = { page: calculator, withoutCore: calculatorWithoutCore, samples, samplesWithoutCore };
const [slowPage, slowBlank] =
  await measure(browser, [{ folder: page }, { folder: blank }], { count: slowRuns, link: slowLink });
const slow = { page: slowPage, blank: slowBlank };
const [firstVisit] = await measure(browser, [{ folder: page }], { count: slowRuns, worker: true });
const [firstVisitSlow] = await measure(browser, [{ folder: page }], { count: slowRuns, link: slowLink, worker: true });
await browser.close();

const ms = (value) => value.toFixed(0).padStart(8);
const floor = slow.blank.time + slowLink.latency + (slow.page.bytes * 1000) / slowLink.downloadThroughput;
console.log(`headless Chromium; medians of ${runs} runs unthrottled, ${slowRuns} on the slow link`);
console.log('                              ready (ms)    bytes sent');
console.log(`unthrottled  page             ${ms(fast.page.time)}   ${String(fast.page.bytes).padStart(11)}`);
console.log(`             without the core ${ms(fast.withoutCore.time)}   ${String(fast.withoutCore.bytes).padStart(11)}`);
console.log(`             ratio            ${(fast.page.time / fast.withoutCore.time).toFixed(2).padStart(8)}   (aim: within 1.2 x)`);
console.log(`  shown      page             ${ms(fast.page.shown)}   (the first frame after it is ready)`);
console.log(`             without the core ${ms(fast.withoutCore.shown)}`);
console.log(`             ratio            ${(fast.page.shown / fast.withoutCore.shown).toFixed(2).padStart(8)}`);
console.log(`  samples    page             ${ms(fast.samples.time)}   ${String(fast.samples.bytes).padStart(11)}`);
console.log(`             without the core ${ms(fast.samplesWithoutCore.time)}   ${String(fast.samplesWithoutCore.bytes).padStart(11)}`);
console.log(`             ratio            ${(fast.samples.time / fast.samplesWithoutCore.time).toFixed(2).padStart(8)}   (aim: within 1.2 x)`);
console.log(`slow link    page             ${ms(slow.page.time)}   ${String(slow.page.bytes).padStart(11)}`);
console.log(`             blank page       ${ms(slow.blank.time)}`);
console.log(`             floor            ${ms(floor)}   (blank + one round trip + the bytes at the link's rate)`);
console.log(`             ratio to floor   ${(slow.page.time / floor).toFixed(2).padStart(8)}   (aim: within 1.1 x)`);
console.log('first visit with the service worker: ready, works offline (ms), bytes sent in all');
console.log(`unthrottled                   ${ms(firstVisit.time)} ${ms(firstVisit.offline)}   ${String(firstVisit.bytes).padStart(11)}`);
console.log(`slow link                     ${ms(firstVisitSlow.time)} ${ms(firstVisitSlow.offline)}   ${String(firstVisitSlow.bytes).padStart(11)}`);
