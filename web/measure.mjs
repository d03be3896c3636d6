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
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { gzipSync } from 'node:zlib';
import { CHROMIUM, browserProcesses, serve } from './serve.mjs';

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

// A frame of the demo, in the page and on the desktop, in CPU time (the
// page's renderers; the desktop process's user and system time), which a
// busy machine disturbs far less than the clock, and by the clock (from the
// page's navigation to its hash line; the desktop process's run).
const SHORT = 1000, LONG = 9000, RUNS = 5;
const demo = (frames) => ['--headless', '--demo', '--seed', '3', '--frames', String(frames), '--hash'];
const hashLine = (text) => text.split('\n').find((l) => l.startsWith('hash '));
const rendererTicks = () => [...browserProcesses().values()].reduce((t, p) => t + (p.renderer ? p.ticks : 0), 0);
async function inPage(frames) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  const page = await context.newPage();
  const line = page.waitForEvent('console', { predicate: (m) => m.text().startsWith('hash '), timeout: 300000 });
  const before = rendererTicks();
  await page.goto(`${url}?headless&demo&seed=3&frames=${frames}&hash`);
  const hash = (await line).text();
  const cpu = (rendererTicks() - before) * 10;
  const ms = await page.evaluate(() => performance.now());
  await context.close();
  return { cpu, ms, hash };
}
function onDesktop(frames) {
  const start = process.hrtime.bigint();
  const out = execFileSync('bash', ['-c', '"$0" "$@"; times', desktop, ...demo(frames)], { encoding: 'utf8' });
  const [user, system] = out.trim().split('\n').pop().split(/\s+/).map((t) => {
    const [, m, sec] = t.match(/^(\d+)m([\d.]+)s$/);
    return Number(m) * 60000 + Number(sec) * 1000;
  });
  return { cpu: user + system, ms: Number(process.hrtime.bigint() - start) / 1e6, hash: hashLine(out) };
}
const runs = { page: { [SHORT]: [], [LONG]: [] }, desktop: { [SHORT]: [], [LONG]: [] } };
for (let run = 0; run < RUNS; run++) {
  for (const frames of [SHORT, LONG]) {
    const p = await inPage(frames), d = onDesktop(frames);
    if (p.hash !== d.hash) throw new Error(`${frames} frames: the page says "${p.hash}", the desktop "${d.hash}"`);
    runs.page[frames].push(p);
    runs.desktop[frames].push(d);
  }
}
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
for (const [what, label] of [['cpu', 'CPU time'], ['ms', 'clock']]) {
  for (const [name, by] of [['medians', median], ['minima', (v) => Math.min(...v)]]) {
    const at = (side, frames) => by(runs[side][frames].map((r) => r[what]));
    const frame = (side) => (at(side, LONG) - at(side, SHORT)) / (LONG - SHORT) * 1000;
    console.log(`a frame of the demo, ${label}, ${name}: ${frame('page').toFixed(1)} µs in the page, ` +
                `${frame('desktop').toFixed(1)} µs on the desktop (${desktop}): ${(frame('page') / frame('desktop')).toFixed(2)} times`);
  }
}

await browser.close();
server.close();
