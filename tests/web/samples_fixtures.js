// What the sample-sheet page's tests share: `page` opens samples.html and
// waits until its core is loaded; the test sheets and a sheet made in place.
import { join } from 'node:path';
import { test as base, expect, dataFolder } from './fixtures.js';

export const sheets = join(dataFolder, 'sheets');
export const header =
  'sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,displayed_concentration_bq_m3\n';
export const file = (name, text) => ({ name, mimeType: 'text/csv', buffer: Buffer.from(text) });

export const test = base.extend({
  page: async ({ page, address }, use) => {
    await page.goto(new URL('samples.html', address).href);
    await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
    await use(page);
  },
});

export { expect };
