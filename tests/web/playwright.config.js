// The browser edition's tests run in Debian's chromium (never a downloaded
// one), headless, against the built page in RADON_WEB_DIR served by the
// tests' own server on 127.0.0.1.
import { defineConfig } from '@playwright/test';

export default defineConfig({
  testDir: '.',
  testMatch: '*.test.js',
  timeout: 60_000,
  workers: 1,
  reporter: [['list']],
  use: {
    browserName: 'chromium',
    launchOptions: { executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] },
    acceptDownloads: true,
  },
});
