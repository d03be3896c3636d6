// Where the page's frame goes: the headless demo (?headless&demo&seed=3&hash)
// in headless chromium under its sampling profiler (through a CDP session),
// the samples' self time by function and by kind (the wasm code, the page's
// script, V8 itself, the garbage collector, idle), and the calls from the wasm
// code into the page's script, each import counted, per frame. Build the page
// with --profiling-funcs for the wasm functions' names (else they show as
// $func123): the link command of build-web/cmake/CMakeFiles/zariz.dir/link.txt
// with it added and `-o` pointed at a copy of build-web/page.
//   node bench/web_profile.mjs [page dir] [frames, over 1000] [top]
// (after ./web.sh --test has set up playwright-core in build-web/npm)
import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { CHROMIUM, browserProcesses, serve } from '../web/serve.mjs';

const dir = process.argv[2] || 'build-web/page';
const frames = Number(process.argv[3] || 7000);
const top = Number(process.argv[4] || 25);
const require = createRequire(process.env.ZARIZ_NODE_MODULES || `${process.cwd()}/build-web/npm/node_modules/`);
const { chromium } = require('playwright-core');

// Wraps every function the module imports with a counter (a second run, as
// the wrappers cost time of their own).
const COUNT_IMPORTS = `(() => {
  const counts = window.__imports = {};
  const wrap = (imports) => {
    const out = {};
    for (const [space, members] of Object.entries(imports || {})) {
      out[space] = {};
      for (const [name, f] of Object.entries(members)) {
        if (typeof f !== 'function') { out[space][name] = f; continue; }
        const key = space + '.' + name;
        counts[key] = 0;
        out[space][name] = function (...a) { counts[key]++; return f.apply(this, a); };
      }
    }
    return out;
  };
  const instantiate = WebAssembly.instantiate, streaming = WebAssembly.instantiateStreaming;
  WebAssembly.instantiate = (m, imports) => instantiate(m, wrap(imports));
  if (streaming) WebAssembly.instantiateStreaming = (r, imports) => streaming(r, wrap(imports));
})();`;

// CPU ticks (100 a second) of the renderers' threads, by the threads' names:
// the page's main thread is CrRendererMain, V8's helpers (its compilers and
// garbage collector) V8 DefaultWorker, and so on.
function threadTicks() {
  const ticks = new Map();
  for (const [pid, p] of browserProcesses()) {
    if (!p.renderer) continue;
    let tasks = [];
    try { tasks = readdirSync(`/proc/${pid}/task`); } catch { continue; }
    for (const tid of tasks) {
      try {
        const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')).replace(/[0-9]+$/, '');
        const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        ticks.set(name, (ticks.get(name) || 0) + Number(f[11]) + Number(f[12]));
      } catch { /* gone meanwhile */ }
    }
  }
  return ticks;
}

// One run: 'plain', 'count' (the imports' calls) or 'profile'.
async function run(browser, url, mode, frames) {
  const count = mode === 'count';
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  if (count) await context.addInitScript(COUNT_IMPORTS);
  const page = await context.newPage();
  const line = page.waitForEvent('console', { predicate: (m) => m.text().startsWith('hash '), timeout: 600000 });
  let cdp = null;
  if (mode === 'profile') {
    cdp = await context.newCDPSession(page);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
  }
  const before = threadTicks();
  await page.goto(`${url}?headless&demo&seed=3&frames=${frames}&hash`);
  await line;
  const after = threadTicks();
  const threads = new Map([...after].map(([name, t]) => [name, t - (before.get(name) || 0)]));
  const result = count ? await page.evaluate(() => window.__imports)
    : cdp ? (await cdp.send('Profiler.stop')).profile : null;
  await context.close();
  return { result, threads };
}

// What kind of code a profile's frame is.
function kind(frame) {
  const { functionName: f, url } = frame;
  if (['(idle)', '(program)', '(garbage collector)', '(root)'].includes(f)) return f;
  if (url.startsWith('wasm://') || /\.wasm$/.test(url)) return 'wasm';
  if (/zariz\.js$|[a-z_]+\.js$/.test(url) && !url.includes('page.js')) return 'the runtime\'s script (zariz.js)';
  if (url.includes('page.js')) return 'the page\'s script (page.js)';
  return 'V8 and the browser (no script)';
}

// Self time (µs) by kind and by function of a profile, from the samples
// taken from `skip` ms after the first frame on (the frame loop's first
// sample), past the loading.
function selfTimes(profile, skip) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const kinds = new Map(), fns = new Map();
  const add = (map, key, us) => map.set(key, (map.get(key) || 0) + us);
  let t = 0, from = Infinity;
  for (let i = 0; i < profile.samples.length; i++) {
    const frame = byId.get(profile.samples[i]).callFrame, us = profile.timeDeltas[i] || 0;
    t += us;
    if (from === Infinity && frame.functionName === 'KZ_Refresh()') from = t + skip * 1000;
    if (t < from) continue;
    const k = kind(frame);
    add(kinds, k, us);
    add(fns, `${frame.functionName || '(anonymous)'} [${k}]`, us);
  }
  return { kinds, fns };
}

// The imports' own names: the runtime's script passes them to the module
// under short ones (asmLibraryArg).
function importNames() {
  try {
    const table = /var asmLibraryArg=\{([^}]*)\}/.exec(readFileSync(`${dir}/zariz.js`, 'utf8'))[1];
    return new Map([...table.matchAll(/"([^"]+)":([\w$]+)/g)].map(([, short, name]) => [short, name]));
  } catch { return new Map(); }
}

const { server, url } = await serve(dir);
const browser = await chromium.launch(CHROMIUM);
// The calls counted in two runs, the short one's taken from the long one's:
// what is left is the frames' own, without loading and start-up. The
// renderer's threads likewise, in runs without the profiler and the counters.
const SHORT = 1000;
if (frames <= SHORT) throw new Error(`give more than ${SHORT} frames`);
const plain = [], counts = [];
for (const n of [SHORT, frames]) {
  plain.push((await run(browser, url, 'plain', n)).threads);
  counts.push((await run(browser, url, 'count', n)).result);
}
const profiled = await run(browser, url, 'profile', frames);
await browser.close();
server.close();

const span = frames - SHORT;
console.log(`the renderer's threads, CPU µs a frame (${SHORT} and ${frames} frames, one run each):`);
for (const [name, t] of [...plain[1]].sort((a, b) => b[1] - a[1])) {
  const d = t - (plain[0].get(name) || 0);
  if (d) console.log(`${(d * 10000 / span).toFixed(1).padStart(9)}  ${name}`);
}
const { kinds, fns } = selfTimes(profiled.result, 500);
const sorted = (map) => [...map].sort((a, b) => b[1] - a[1]);
const total = [...kinds.values()].reduce((a, b) => a + b, 0);
const pct = (us) => (100 * us / total).toFixed(1).padStart(5) + ' %';
console.log(`the profile of ${frames} frames from half a second after the first on (${(total / 1000).toFixed(0)} ms):`);
for (const [k, us] of sorted(kinds)) console.log(`${pct(us)}  ${k}`);
console.log('functions, self time:');
for (const [f, us] of sorted(fns).slice(0, top)) console.log(`${pct(us)}  ${f}`);
console.log('calls into the page\'s script a frame:');
const names = importNames();
for (const [key, n] of Object.entries(counts[1]).map(([k, n]) => [k, n - (counts[0][k] || 0)])
  .filter(([, n]) => n > 0).sort((a, b) => b[1] - a[1])) {
  const name = names.get(key.replace(/^[^.]*\./, '')) || key;
  console.log(`${(n / span).toFixed(3).padStart(9)}  ${name}`);
}
