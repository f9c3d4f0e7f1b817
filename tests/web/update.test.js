// A published build reaches a returning visitor: two builds of the page whose
// index.html differs, the first published and visited, then the second
// published on the same address. The second build is made from the first as
// the build makes it: the page changed, then its service worker stamped.
import { cpSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { test, expect, builtPage, projectRoot, serveFolder } from './fixtures.js';

const place = mkdtempSync(join(tmpdir(), 'radon-update-'));
const firstBuild = join(place, 'first');
const secondBuild = join(place, 'second');
cpSync(builtPage, firstBuild, { recursive: true });
cpSync(builtPage, secondBuild, { recursive: true });
const page2 = join(secondBuild, 'index.html');
writeFileSync(page2, readFileSync(page2, 'utf8').replace('>Water Sampling Configuration<', '>Water Sampling Setup<'));
const files = readFileSync(join(builtPage, 'sw.js'), 'utf8').match(/const FILES = \[([^\]]*)\]/)[1]
  .split(/[\s,']+/).filter((file) => file && file !== './').join(',');
execFileSync('cmake', [`-DTEMPLATE=${resolve(projectRoot, 'web', 'sw.js')}`, `-DFOLDER=${secondBuild}`,
  `-DFILES=${files}`, '-P', resolve(projectRoot, 'web', 'stamp_worker.cmake')]);

const heading = (page) => page.locator('#Label4');
async function loaded(page) {
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
}

// The first build published in a folder of its own (served with OPTIONS)
// and visited in a fresh browser until its worker controls the page; `end`
// closes the browser context and the server.
async function visitFirstBuild(browser, name, options = []) {
  const site = join(place, name);
  cpSync(firstBuild, site, { recursive: true });
  const served = await serveFolder(site, ...options);
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(served.address);
  await loaded(page);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  return { site, context, page, end: async () => { await context.close(); served.stop(); } };
}

for (const options of [[], ['--max-age=600']]) {
  test(`a new version arrives within two reloads ${options.join(' ') || 'with no-cache'}`, async ({ browser }) => {
    const { site, context, page, end } = await visitFirstBuild(browser, `site${options.length}`, options);
    try {
      await page.reload();  // an ordinary return visit, under the worker
      await loaded(page);
      await expect(heading(page)).toHaveText('Water Sampling Configuration');

      cpSync(secondBuild, site, { recursive: true });  // published
      await page.reload();
      await loaded(page);
      // The worker found the new build while this page was shown; the user
      // is told, politely, and nothing reloads by itself.
      await expect(page.locator('#StatusText')).toHaveText('A new version is ready.', { timeout: 15_000 });
      await expect(page.locator('#ReloadButton')).toBeVisible();
      if (options.length) await page.reload();
      else await page.click('#ReloadButton');
      await loaded(page);
      await expect(heading(page)).toHaveText('Water Sampling Setup');
      await expect(page.locator('#ReloadButton')).toBeHidden();

      // The old version's files are gone, and the new one works offline.
      const caches = await page.evaluate(() => window.caches.keys());
      expect(caches).toEqual([expect.stringMatching(/^radon-in-water-[0-9a-f]{64}$/)]);
      await context.setOffline(true);
      await page.reload();
      await loaded(page);
      await expect(heading(page)).toHaveText('Water Sampling Setup');
      await page.click('#CalculateButton');
      await expect(page.locator('#ConversionFactorEdit')).toHaveValue('1.541');
    } finally {
      await end();
    }
  });
}

test('a half published build is not installed', async ({ browser }) => {
  const { site, context, page, end } = await visitFirstBuild(browser, 'half');
  try {
    // The new worker is up, its page not yet.
    cpSync(join(secondBuild, 'sw.js'), join(site, 'sw.js'));
    await page.reload();
    await loaded(page);
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update().catch(() => {});
      while (registration.installing) await new Promise((done) => setTimeout(done, 50));
    });
    await page.reload();
    await loaded(page);
    await expect(heading(page)).toHaveText('Water Sampling Configuration');
    await context.setOffline(true);
    await page.reload();
    await loaded(page);
    await expect(heading(page)).toHaveText('Water Sampling Configuration');
  } finally {
    await end();
  }
});

test('the sample-sheet page says when it is ready offline, and when a new version is ready', async ({ browser }) => {
  const site = join(place, 'samples');
  cpSync(firstBuild, site, { recursive: true });
  const served = await serveFolder(site);
  const context = await browser.newContext();
  const page = await context.newPage();
  try {
    await page.goto(new URL('samples.html', served.address).href);
    await loaded(page);
    await expect(page.locator('#StatusText')).toHaveText('Ready to work offline.', { timeout: 15_000 });
    await expect(page.locator('#StatusBar')).toBeVisible();
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.reload();
    await loaded(page);
    await expect(page.locator('#ReloadButton')).toBeHidden();

    cpSync(secondBuild, site, { recursive: true });  // published
    await page.reload();
    await loaded(page);
    await expect(page.locator('#StatusText')).toHaveText('A new version is ready.', { timeout: 15_000 });
    await page.click('#ReloadButton');
    await loaded(page);
    await expect(page.locator('#ReloadButton')).toBeHidden();
  } finally {
    await context.close();
    served.stop();
  }
});
