// How long a page takes to open in headless Chromium, from navigation to the load event,
// over several loads in one browser. Usage: node page_load.mjs PAGE [LOADS]
// Prints the minimum, median and maximum in milliseconds.
import { pathToFileURL } from 'node:url';

// The browser and its driver as the report tests set them up.
import { launch_chromium } from '../reports/chromium.mjs';

const [page_path, loads_text] = process.argv.slice(2);
const loads = Number(loads_text ?? 7);
const { browser, close } = await launch_chromium();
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
  await close();
}
times.sort((a, b) => a - b);
const ms = (value) => value.toFixed(0);
console.log(`page load ms: min ${ms(times[0])} median ${ms(times[Math.floor(times.length / 2)])} max ${ms(times[times.length - 1])}`);
