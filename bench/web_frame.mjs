// What a frame of the demo costs in the page against the same program on the
// desktop: the headless demo (game logic, compose, the frame hash) run for a
// short and a long stretch, in headless chromium and as a desktop process; the
// difference of the two stretches over the frames between them is a frame's
// cost without the load and start-up. Five interleaved runs of each, from
// their medians and their minima, in CPU time (all of chromium's processes,
// then its renderers alone, then their main threads; the desktop process's
// user and system time), which a busy machine disturbs far less than the
// clock; the clock's figures follow. The page's headless run gives the
// browser its turn every 40 ms of work, which is part of the page's cost.
// Both sides must print the same hash.
//   node bench/web_frame.mjs [--warm] [build-web/page] [build-rel/zariz]
// (--warm: each page's context runs the demo once before it is measured)
// (after ./web.sh --test has set up playwright-core in build-web/npm)
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { CHROMIUM, browserProcesses, serve } from '../web/serve.mjs';

export const SHORT = 1000, LONG = 9000;
const RUNS = 5;
const options = (frames) => ['--headless', '--demo', '--seed', '3', '--frames', String(frames), '--hash'];
const hashLine = (text) => text.split('\n').find((l) => l.startsWith('hash '));

// The desktop process's CPU time, as its shell's `times` reports it (its
// renderer's, to set beside the page's renderers', is the same).
function native(desktop, frames) {
  const start = process.hrtime.bigint();
  const out = execFileSync('bash', ['-c', '"$0" "$@"; times', desktop, ...options(frames)], { encoding: 'utf8' });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  const child = out.trim().split('\n').pop().split(/\s+/).map((t) => {
    const [, m, sec] = t.match(/^(\d+)m([\d.]+)s$/);
    return Number(m) * 60000 + Number(sec) * 1000;
  });
  const cpu = child[0] + child[1];
  return { ms, cpu, renderer: cpu, main: cpu, hash: hashLine(out) };
}

// CPU ticks (user + system, 100 a second) of this process's descendants (the
// browser and its helpers), of its renderers alone (where the page runs), and
// of the renderers' main threads (the page's script and the wasm code; the
// renderers' other threads are mostly V8's optimising compiler, which works
// through the module during the first several thousand frames).
function browserTicks() {
  const ours = browserProcesses();
  let ticks = 0, renderer = 0, main = 0;
  for (const [pid, p] of ours) {
    ticks += p.ticks;
    if (!p.renderer) continue;
    renderer += p.ticks;
    try {
      const stat = readFileSync(`/proc/${pid}/task/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      main += Number(fields[11]) + Number(fields[12]);
    } catch { /* gone meanwhile */ }
  }
  return { ticks, renderer, main };
}

// From the navigation to the hash line, in the page's own clock, and the CPU
// the browser used meanwhile (a fresh context each time, the browser kept).
// With `warm`, the context has run the demo once before (a returning
// visitor's: the browser then has the module's optimised code from its first
// visit, and runs it from the first frame on).
async function inPage(browser, url, frames, warm = false) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  const page = await context.newPage();
  const printed = () => page.waitForEvent('console', { predicate: (m) => m.text().startsWith('hash '), timeout: 300000 });
  if (warm) {
    const first = printed();
    await page.goto(`${url}?headless&demo&seed=3&frames=${LONG}&hash`);
    await first;
    await page.waitForTimeout(1000);   // the browser keeps the code meanwhile
  }
  const line = printed();
  const before = browserTicks();
  await page.goto(`${url}?headless&demo&seed=3&frames=${frames}&hash`);
  const hash = (await line).text();
  const after = browserTicks();
  const ms = await page.evaluate(() => performance.now());
  await context.close();
  return { ms, cpu: (after.ticks - before.ticks) * 10, renderer: (after.renderer - before.renderer) * 10,
           main: (after.main - before.main) * 10, hash };
}

// The runs, interleaved: { page, native }, each { [SHORT]: [...], [LONG]: [...] }
// of { ms, cpu, renderer, main, hash }. Both sides must print the same hash.
export async function demoRuns(browser, url, desktop, warm = false) {
  const runs = { page: { [SHORT]: [], [LONG]: [] }, native: { [SHORT]: [], [LONG]: [] } };
  for (let run = 0; run < RUNS; run++) {
    for (const frames of [SHORT, LONG]) {
      const p = await inPage(browser, url, frames, warm), n = native(desktop, frames);
      if (p.hash !== n.hash) throw new Error(`${frames} frames: the page says "${p.hash}", the desktop "${n.hash}"`);
      runs.page[frames].push(p);
      runs.native[frames].push(n);
    }
  }
  return runs;
}

export const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
export const least = (v) => Math.min(...v);

// A frame's cost on one side, in µs, of one measure ('cpu', 'renderer', 'ms')
// taken by `by` (median, least) over the runs, with the stretches' own figures.
export function perFrame(runs, side, what, by) {
  const at = (frames) => by(runs[side][frames].map((r) => r[what]));
  return { us: (at(LONG) - at(SHORT)) / (LONG - SHORT) * 1000, short: at(SHORT), long: at(LONG) };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const warm = process.argv.includes('--warm');
  const [dir = 'build-web/page', desktop = 'build-rel/zariz'] = process.argv.slice(2).filter((a) => a !== '--warm');
  const require = createRequire(process.env.ZARIZ_NODE_MODULES || `${process.cwd()}/build-web/npm/node_modules/`);
  const { chromium } = require('playwright-core');
  const { server, url } = await serve(dir);
  const browser = await chromium.launch(CHROMIUM);
  const runs = await demoRuns(browser, url, desktop, warm);
  await browser.close();
  server.close();
  for (const what of ['cpu', 'renderer', 'main', 'ms']) {
    for (const [name, by] of [['medians', median], ['minima', least]]) {
      const page = perFrame(runs, 'page', what, by), nat = perFrame(runs, 'native', what, by);
      const label = { cpu: 'CPU time', renderer: 'CPU time, the page\'s renderer',
                      main: 'CPU time, the renderer\'s main thread', ms: 'clock' }[what];
      console.log(`${label}, ${name}: page ${page.us.toFixed(1)} µs a frame ` +
                  `(${page.short.toFixed(0)} ms for ${SHORT} frames, ${page.long.toFixed(0)} ms for ${LONG}), ` +
                  `desktop ${nat.us.toFixed(1)} µs (${nat.short.toFixed(0)}, ${nat.long.toFixed(0)} ms): ` +
                  `${(page.us / nat.us).toFixed(2)} times`);
    }
  }
}
