// The page's figures, as given in the README: the size of its files (and
// gzip-compressed), the time from the start of loading to the first frame in
// headless chromium (median of five loads), the CPU the browser uses while the
// title screen stands idle (10 s, all of chromium's processes and the page's
// own renderer, as a percentage of one core), and a frame of the headless demo
// in the page against the desktop program's (the difference between a run of
// 9,000 frames and one of 1,000, over the 8,000 frames between them, so that
// loading and start-up drop out; five interleaved runs of each, from their
// medians and their minima; both must print the same hash).
//   node web/measure.mjs [build-web/page] [build/zariz]      (after ./web.sh --test has set up)
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { gzipSync } from 'node:zlib';
import { CHROMIUM, browserProcesses, serve } from './serve.mjs';
import { demoRuns, least, median, perFrame } from '../bench/web_frame.mjs';

const dir = process.argv[2] || 'build-web/page';
const desktop = process.argv[3] || 'build/zariz';
const require = createRequire(process.env.ZARIZ_NODE_MODULES || `${process.cwd()}/build-web/npm/node_modules/`);
const { chromium } = require('playwright-core');

for (const name of ['zariz.wasm', 'zariz.js', 'index.html', 'page.js', 'sw.js']) {
  const data = readFileSync(`${dir}/${name}`);
  console.log(`${name.padEnd(12)} ${String(data.length).padStart(7)} bytes, gzip ${String(gzipSync(data, { level: 9 }).length).padStart(7)}`);
}

const { server, url } = await serve(dir);
const browser = await chromium.launch(CHROMIUM);

const times = [];
for (let i = 0; i < 5; i++) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('zariz-first-frame').length > 0);
  times.push(await page.evaluate(() => performance.getEntriesByName('zariz-first-frame')[0].startTime));
  await context.close();
}
times.sort((a, b) => a - b);
console.log(`first frame: median ${times[2].toFixed(0)} ms (of ${times.map((t) => t.toFixed(0)).join(', ')})`);


const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 });
const page = await context.newPage();
await page.goto(url);
await page.waitForTimeout(3000);  // past the logo's fade-in
const before = browserProcesses();
const start = Date.now();
await new Promise((done) => setTimeout(done, 10000));
const after = browserProcesses();
const seconds = (Date.now() - start) / 1000;
let total = 0, renderer = 0;
for (const [pid, p] of after) {
  const used = p.ticks - (before.get(pid)?.ticks ?? 0);
  total += used;
  if (p.renderer) renderer = Math.max(renderer, used);
}
const percent = (ticks) => (ticks / 100 / seconds * 100).toFixed(1);
console.log(`idle on the title screen: ${percent(total)} % of a core for chromium, ${percent(renderer)} % for the page's renderer`);
await context.close();

// A frame of the demo, in the page and on the desktop (bench/web_frame.mjs
// measures it), in CPU time (the page's renderers; the desktop process's user
// and system time), which a busy machine disturbs far less than the clock,
// and by the clock (from the page's navigation to its hash line; the desktop
// process's run).
const runs = await demoRuns(browser, url, desktop);
for (const [what, label] of [['renderer', 'CPU time'], ['ms', 'clock']]) {
  for (const [name, by] of [['medians', median], ['minima', least]]) {
    const page = perFrame(runs, 'page', what, by).us, nat = perFrame(runs, 'native', what, by).us;
    console.log(`a frame of the demo, ${label}, ${name}: ${page.toFixed(1)} µs in the page, ` +
                `${nat.toFixed(1)} µs on the desktop (${desktop}): ${(page / nat).toFixed(2)} times`);
  }
}

await browser.close();
server.close();
