// How long a page takes to open in headless Chromium, from navigation to the load event,
// over several loads in one browser. Usage: node page_load.mjs PAGE [LOADS]
// Prints the minimum, median and maximum in milliseconds.
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

// The browser driver the report tests install, in tests/reports.
const require = createRequire(join(dirname(fileURLToPath(import.meta.url)), '..', 'reports', 'x.js'));
const { chromium } = require('playwright-core');

const [page_path, loads_text] = process.argv.slice(2);
const loads = Number(loads_text ?? 7);
const profile = mkdtempSync(join(tmpdir(), 'qm-chromium-'));
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const times = [];
try {
  const page = await browser.newPage();
  await page.goto('about:blank');
  for (let i = 0; i <= loads; ++i) {
    const started = performance.now();
    await page.goto(pathToFileURL(page_path).href, { waitUntil: 'load' });
    // The first load warms the browser up and is not counted.
    if (i > 0) {
      times.push(performance.now() - started);
    }
    await page.goto('about:blank');
  }
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
times.sort((a, b) => a - b);
const ms = (value) => value.toFixed(0);
console.log(`page load ms: min ${ms(times[0])} median ${ms(times[Math.floor(times.length / 2)])} max ${ms(times[times.length - 1])}`);
