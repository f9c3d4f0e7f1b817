// A test server per worker: web/serve.mjs on a free port of 127.0.0.1,
// serving RADON_WEB_DIR, stopped when the worker ends. `page` opens the
// calculator and waits until its core is loaded.
import { test as base, expect } from '@playwright/test';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { dirname, resolve } from 'node:path';

const here = dirname(fileURLToPath(import.meta.url));
export const projectRoot = resolve(here, '..', '..');
export const dataFolder = resolve(projectRoot, 'tests', 'data');

export const builtPage = process.env.RADON_WEB_DIR ?? resolve(projectRoot, 'build', 'web');

// radon-in-water-cli, for the tests that hold the page against it: RADON_CLI
// (`make test-web` sets it and builds the program), else the release build's.
// A test that needs it and does not find it fails, saying where it looked:
// it never passes without the comparison it is there for.
const cliPath = process.env.RADON_CLI ?? resolve(projectRoot, 'build', 'release', 'cli', 'radon-in-water-cli');
export function commandLine() {
  if (!existsSync(cliPath)) {
    throw new Error(`radon-in-water-cli is not at ${cliPath}: run \`make test-web\`, or build it and set RADON_CLI`);
  }
  return cliPath;
}

// web/serve.mjs serving FOLDER (with its options); stop() ends it.
export async function serveFolder(folder, ...options) {
  const server = spawn(process.execPath, [resolve(projectRoot, 'web', 'serve.mjs'), folder, '0', ...options]);
  const address = await new Promise((found, failed) => {
    server.stdout.once('data', (line) => found(String(line).trim()));
    server.once('exit', () => failed(new Error('the test server ended')));
  });
  return { address, stop: () => server.kill() };
}

export const test = base.extend({
  address: [async ({}, use) => {
    const served = await serveFolder(builtPage);
    await use(served.address);
    served.stop();
  }, { scope: 'worker' }],

  page: async ({ page, address }, use) => {
    // Requests that leave the page's origin fail the test.
    const foreign = [];
    page.on('request', (request) => {
      if (!request.url().startsWith(address) && !request.url().startsWith('blob:') &&
          !request.url().startsWith('data:')) {
        foreign.push(request.url());
      }
    });
    await page.goto(address);
    await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
    await use(page);
    expect(foreign).toEqual([]);
  },
});

export { expect };
