// A game's page (any made by zariz_add_game) run headless in chromium: its
// program's lines, as the desktop program prints them for the same options.
//   node web/page-hash.mjs PAGE_DIR [option ...]
//   e.g. node web/page-hash.mjs build-web/mygame-page --headless --frames 100 --seed 1 --hash
// prints the "hash ..." and "audio ..." lines the page's program wrote to its
// console, and the page's title on a line "title ...". Exits 1 when the page
// says nothing of the kind within a minute or shows a fault. playwright-core
// is taken from ZARIZ_NODE_MODULES (./web.sh --test installs it into
// build-web/npm/node_modules).
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { CHROMIUM, serve } from './serve.mjs';

// The options as the page's query: --frames 100 --hash becomes ?frames=100&hash.
export function queryOf(options) {
  const query = new URLSearchParams();
  for (let i = 0; i < options.length; i++) {
    const name = options[i].replace(/^--/, '');
    const value = options[i + 1] !== undefined && !options[i + 1].startsWith('--') ? options[++i] : '';
    query.append(name, value);
  }
  return '?' + query.toString().replace(/=(&|$)/g, '$1');
}

// Runs the page with the options; resolves to { lines, title, faults }.
export async function pageLines(browser, url, options) {
  const context = await browser.newContext({ viewport: { width: 480, height: 700 } });
  const page = await context.newPage();
  const lines = [], faults = [];
  const wanted = options.includes('--hash') ? 2 : 0;
  const done = new Promise((resolve) => {
    if (!wanted) resolve();
    page.on('console', (m) => {
      if (/^(hash|audio) /.test(m.text()) && lines.push(m.text()) === wanted) resolve();
    });
  });
  // A failed load is counted by its answer (below), where a page without an
  // icon may miss the browser's own favicon.ico.
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) faults.push(m.text());
  });
  page.on('pageerror', (e) => faults.push(e.message));
  page.on('response', (r) => { if (r.status() >= 400 && !r.url().endsWith('favicon.ico')) faults.push(`${r.url()}: ${r.status()}`); });
  await page.goto(url + queryOf(options));
  let timer;
  await Promise.race([done, new Promise((resolve) => { timer = setTimeout(resolve, 60000); })]);
  clearTimeout(timer);
  const title = await page.title();
  await context.close();
  return { lines, title, faults };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, ...options] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node web/page-hash.mjs PAGE_DIR [option ...]');
    process.exit(2);
  }
  const require = createRequire(process.env.ZARIZ_NODE_MODULES || `${process.cwd()}/build-web/npm/node_modules/`);
  const { chromium } = require('playwright-core');
  const { server, url } = await serve(dir);
  const browser = await chromium.launch(CHROMIUM);
  try {
    const { lines, title, faults } = await pageLines(browser, url, options);
    for (const line of lines) console.log(line);
    console.log('title ' + title);
    if (faults.length || (options.includes('--hash') && lines.length < 2)) {
      console.error(`page-hash: ${dir}: ${faults.join('; ') || 'no hash within a minute'}`);
      process.exitCode = 1;
    }
  } finally {
    await browser.close();
    server.close();
  }
}
