// Loads quillmark's HTML report in headless Chromium and checks what a reader sees against
// what the command line says. Usage: node check_page.mjs PAGE EXPECTED.json SCREENSHOT.png
// EXPECTED holds the JSON report's totals, the scopes the command line gives for filters,
// and the titles that must stay text. Prints one line per fault and exits 1 on any.
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

import { launch_chromium } from './chromium.mjs';

const [page_path, expected_path, screenshot] = process.argv.slice(2);
const expected = JSON.parse(readFileSync(expected_path, 'utf8'));
const faults = [];
const fault = (text) => faults.push(text);

const { browser, close } = await launch_chromium();
try {
  const page = await browser.newPage();
  const url = pathToFileURL(page_path).href;
  // The page is one file: any other request is a fault.
  page.on('request', (request) => {
    if (request.url() !== url) {
      fault(`the page requested ${request.url()}`);
    }
  });
  page.on('pageerror', (error) => fault(`script error: ${error.message}`));
  const started = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  const load_ms = Date.now() - started;

  for (const [id, value] of Object.entries(expected.totals)) {
    const shown = await page.textContent(`#${id}`);
    if (shown !== String(value)) {
      fault(`#${id} shows ${shown}, the JSON report ${value}`);
    }
  }
  const visible_ids = async () => page.$$eval('#matrix tbody tr:not([hidden])',
    (rows) => rows.map((row) => row.dataset.id));
  const all = await visible_ids();
  if (JSON.stringify(all) !== JSON.stringify(expected.all_ids)) {
    fault(`the matrix shows ${all.length} requirements, the JSON report ${expected.all_ids.length}`);
  }
  for (const scope of expected.scopes) {
    await page.fill('#filter-ids', scope.ids ?? '');
    await page.selectOption('#filter-group', scope.group ?? '');
    await page.selectOption('#filter-type', scope.type ?? '');
    const shown = (await visible_ids()).sort();
    const wanted = [...scope.expected].sort();
    if (JSON.stringify(shown) !== JSON.stringify(wanted)) {
      fault(`filter ${JSON.stringify(scope)} shows [${shown}], the command line [${wanted}]`);
    }
  }
  await page.fill('#filter-ids', '');
  await page.selectOption('#filter-group', '');
  await page.selectOption('#filter-type', '');
  for (const title of expected.titles_as_text) {
    const found = await page.$$eval('#matrix td', (cells, text) =>
      cells.some((cell) => cell.textContent === text), title);
    if (!found) {
      fault(`the title ${JSON.stringify(title)} is not shown as text`);
    }
  }
  const scripts = await page.$$eval('script', (nodes) => nodes.length);
  if (scripts !== 1) {
    fault(`the page holds ${scripts} scripts; a title became markup`);
  }
  await page.screenshot({ path: screenshot, fullPage: true });
  console.log(`loaded in ${load_ms} ms`);
} finally {
  await close();
}
for (const text of faults) {
  console.log(text);
}
process.exit(faults.length === 0 ? 0 : 1);
