// Loads quillmark's HTML report in headless Chromium and checks what a reader sees against
// what the command line says. Usage: node check_page.mjs PAGE EXPECTED.json SCREENSHOT.png
// EXPECTED holds the JSON report's totals, the scopes the command line gives for filters,
// what the page must show for a group and a state chosen (the totals, the findings and the
// coverage that check --group gives, narrowed to that state), and the titles that must stay
// text. Prints one line per fault and exits 1 on any.
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

import { launch_chromium } from './chromium.mjs';

const [page_path, expected_path, screenshot] = process.argv.slice(2);
const expected = JSON.parse(readFileSync(expected_path, 'utf8'));
const faults = [];
const fault = (text) => faults.push(text);

// The requirement model's parts of the page: each row's state in depth, the tree's states,
// the coverage by level, and the attribute filters with the coverage by level they leave.
async function check_model(page, model) {
  const deep = await page.$$eval('#matrix tbody tr', (rows) =>
    Object.fromEntries(rows.map((row) => [row.dataset.id, row.dataset.deep])));
  if (JSON.stringify(deep) !== JSON.stringify(model.deep)) {
    fault(`the rows' states in depth are ${JSON.stringify(deep)}, JSON ${JSON.stringify(model.deep)}`);
  }
  const tree = await page.$$eval('ul.tree li', (items) => items.map((item) => {
    const states = item.querySelectorAll(':scope > span.state');
    return [item.querySelector(':scope > span.id').textContent,
      Array.from(states).map((state) => state.textContent)];
  }));
  for (const [id, states] of tree) {
    const wanted = [model.own[id], model.deep[id]];
    if (JSON.stringify(states) !== JSON.stringify(wanted)) {
      fault(`the tree shows ${id} as ${JSON.stringify(states)}, JSON ${JSON.stringify(wanted)}`);
    }
  }
  const tree_ids = [...new Set(tree.map(([id]) => id))].sort();
  if (JSON.stringify(tree_ids) !== JSON.stringify(Object.keys(model.deep).sort())) {
    fault(`the tree holds [${tree_ids}], the JSON report [${Object.keys(model.deep).sort()}]`);
  }
  const levels = async () => page.$$eval('#levels tbody tr:not([hidden])', (rows) =>
    Object.fromEntries(rows.map((row) => [`${row.dataset.level} ${row.dataset.type}`,
      Array.from(row.querySelectorAll('td')).slice(1).map((cell) => Number(cell.textContent))])));
  const same = (a, b) => JSON.stringify(Object.entries(a).sort()) ===
    JSON.stringify(Object.entries(b).sort());
  const all_levels = await levels();
  if (!same(all_levels, model.levels)) {
    fault(`the coverage by level is ${JSON.stringify(all_levels)}, JSON ${JSON.stringify(model.levels)}`);
  }
  for (const chosen of model.attribute_selections) {
    const select = `#filters select[data-attribute="${chosen.attribute}"]`;
    await page.selectOption(select, chosen.value);
    const what = `attribute ${chosen.attribute} = ${JSON.stringify(chosen.value)}`;
    const shown = await page.$$eval('#matrix tbody tr:not([hidden])',
      (rows) => rows.map((row) => row.dataset.id));
    if (JSON.stringify(shown) !== JSON.stringify(chosen.ids)) {
      fault(`with ${what}, the matrix shows [${shown}], JSON [${chosen.ids}]`);
    }
    const counted = await levels();
    if (!same(counted, chosen.levels)) {
      fault(`with ${what}, the coverage by level is ${JSON.stringify(counted)}, ` +
            `JSON ${JSON.stringify(chosen.levels)}`);
    }
    await page.selectOption(select, '');
  }
}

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
  await page.selectOption('#filter-type', '');
  const states = await page.$$eval('#filter-state option', (options) =>
    options.map((option) => option.value));
  const every_state = expected.states;
  if (JSON.stringify(states) !== JSON.stringify(every_state)) {
    fault(`the state filter offers [${states}], not [${every_state}]`);
  }
  const shown_coverage = async (key) => page.$$eval(`#coverage tr[data-${key}]:not([hidden])`,
    (rows) => Object.fromEntries(rows.map((row) => [row.querySelector('th').textContent,
      Array.from(row.querySelectorAll('td')).slice(0, 2).map((cell) => Number(cell.textContent))])));
  for (const chosen of expected.selections) {
    await page.selectOption('#filter-group', chosen.group);
    await page.selectOption('#filter-state', chosen.state);
    const what = `group ${JSON.stringify(chosen.group)} and state ${JSON.stringify(chosen.state)}`;
    for (const [id, value] of Object.entries(chosen.totals)) {
      const shown = await page.textContent(`#${id}`);
      if (shown !== String(value)) {
        fault(`with ${what}, #${id} shows ${shown}, check --group ${value}`);
      }
    }
    const findings = await page.$$eval('#findings tbody tr:not([hidden])', (rows) =>
      rows.map((row) => Array.from(row.querySelectorAll('td')).slice(0, 3)
        .map((cell) => cell.textContent)));
    if (JSON.stringify(findings) !== JSON.stringify(chosen.findings)) {
      fault(`with ${what}, the findings are ${JSON.stringify(findings)}, ` +
            `check --group ${JSON.stringify(chosen.findings)}`);
    }
    for (const key of ['group', 'type']) {
      const shown = await shown_coverage(key);
      const sorted = (table) => JSON.stringify(Object.entries(table).sort());
      if (sorted(shown) !== sorted(chosen.coverage[key])) {
        fault(`with ${what}, the coverage by ${key} is ${JSON.stringify(shown)}, ` +
              `check --group ${JSON.stringify(chosen.coverage[key])}`);
      }
    }
    const none = await page.$eval('#findings', (section) => {
      const note = section.querySelector('#no-findings') ?? section.querySelector('p');
      return note !== null && !note.hidden;
    });
    if (none !== (chosen.findings.length === 0)) {
      fault(`with ${what}, "None." is ${none ? 'shown' : 'hidden'} beside ` +
            `${chosen.findings.length} findings`);
    }
    if (chosen === expected.selections[0]) {
      await page.screenshot({ path: screenshot.replace(/\.png$/, '-filtered.png'), fullPage: true });
    }
  }
  await page.selectOption('#filter-group', '');
  await page.selectOption('#filter-state', '');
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
  if (expected.model) {
    await check_model(page, expected.model);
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
