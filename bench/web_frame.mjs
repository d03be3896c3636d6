// What a frame of the demo costs in the page against the same program on the
// desktop: the headless demo (game logic, compose, the frame hash) run for a
// short and a long stretch, in headless chromium and as a desktop process; the
// difference of the two stretches over the frames between them is a frame's
// cost without the load and start-up. Five interleaved runs of each, from
// their medians and their minima, in CPU time (all of chromium's processes,
// then its renderers alone; the desktop process's user and system time),
// which a busy machine disturbs far less than the clock; the clock's figures
// follow. The page's headless
// run gives the browser its turn every 40 ms of work, which is part of the
// page's cost. Both sides must print the same hash.
//   node bench/web_frame.mjs [build-web/page] [build-rel/zariz]
// (after ./web.sh --test has set up playwright-core in build-web/npm)
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { CHROMIUM, browserProcesses, serve } from '../web/serve.mjs';

const dir = process.argv[2] || 'build-web/page';
const desktop = process.argv[3] || 'build-rel/zariz';
const require = createRequire(process.env.ZARIZ_NODE_MODULES || `${process.cwd()}/build-web/npm/node_modules/`);
const { chromium } = require('playwright-core');

const SHORT = 1000, LONG = 9000, RUNS = 5;
const options = (frames) => ['--headless', '--demo', '--seed', '3', '--frames', String(frames), '--hash'];
const hashLine = (text) => text.split('\n').find((l) => l.startsWith('hash '));

// The desktop process's CPU time, as its shell's `times` reports it.
function native(frames) {
  const start = process.hrtime.bigint();
  const out = execFileSync('bash', ['-c', '"$0" "$@"; times', desktop, ...options(frames)], { encoding: 'utf8' });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  const child = out.trim().split('\n').pop().split(/\s+/).map((t) => {
    const [, m, sec] = t.match(/^(\d+)m([\d.]+)s$/);
    return Number(m) * 60000 + Number(sec) * 1000;
  });
  return { ms, cpu: child[0] + child[1], hash: hashLine(out) };
}

// CPU ticks (user + system, 100 a second) of this process's descendants (the
// browser and its helpers), and of its renderers alone (where the page runs).
function browserTicks() {
  const ours = browserProcesses();
  let ticks = 0, renderer = 0;
  for (const p of ours.values()) {
    ticks += p.ticks;
    if (p.renderer) renderer += p.ticks;
  }
  return { ticks, renderer };
}

const { server, url } = await serve(dir);
const browser = await chromium.launch(CHROMIUM);

// From the navigation to the hash line, in the page's own clock, and the CPU
// the browser used meanwhile (a fresh context each time, the browser kept).
async function inPage(frames) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  const page = await context.newPage();
  const line = page.waitForEvent('console', { predicate: (m) => m.text().startsWith('hash '), timeout: 300000 });
  const before = browserTicks();
  await page.goto(`${url}?headless&demo&seed=3&frames=${frames}&hash`);
  const hash = (await line).text();
  const after = browserTicks();
  const ms = await page.evaluate(() => performance.now());
  await context.close();
  return { ms, cpu: (after.ticks - before.ticks) * 10, renderer: (after.renderer - before.renderer) * 10, hash };
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const least = (v) => Math.min(...v);
const runs = { page: { [SHORT]: [], [LONG]: [] }, native: { [SHORT]: [], [LONG]: [] } };
for (let run = 0; run < RUNS; run++) {
  for (const frames of [SHORT, LONG]) {
    const p = await inPage(frames), n = native(frames);
    if (p.hash !== n.hash) throw new Error(`${frames} frames: the page says "${p.hash}", the desktop "${n.hash}"`);
    runs.page[frames].push(p);
    runs.native[frames].push(n);
  }
}
await browser.close();
server.close();

// The desktop's CPU beside the page's renderers' alone too.
for (const r of runs.native[SHORT].concat(runs.native[LONG])) r.renderer = r.cpu;
for (const what of ['cpu', 'renderer', 'ms']) {
  for (const [name, by] of [['medians', median], ['minima', least]]) {
    const at = (side, frames) => by(runs[side][frames].map((r) => r[what]));
    const perFrame = (side) => (at(side, LONG) - at(side, SHORT)) / (LONG - SHORT);
    const page = perFrame('page'), nat = perFrame('native');
    const label = { cpu: 'CPU time', renderer: 'CPU time, the page\'s renderer', ms: 'clock' }[what];
    console.log(`${label}, ${name}: page ${(page * 1000).toFixed(1)} µs a frame ` +
                `(${at('page', SHORT).toFixed(0)} ms for ${SHORT} frames, ${at('page', LONG).toFixed(0)} ms for ${LONG}), ` +
                `desktop ${(nat * 1000).toFixed(1)} µs (${at('native', SHORT).toFixed(0)}, ${at('native', LONG).toFixed(0)} ms): ` +
                `${(page / nat).toFixed(2)} times`);
  }
}
