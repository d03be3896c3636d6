// Replays in the page, in Debian's chromium, each test in a fresh browser
// profile: the corpus (tests/replays) verifies as it does on the desktop, a
// shared link plays and says it verifies, a broken replay is refused with the
// desktop program's own line, and a round played in the page is kept and
// verifies on the desktop. Run by ./web.sh --test (see page.test.mjs for the
// variables it reads).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { CHROMIUM, serve } from '../serve.mjs';

const require = createRequire(process.env.ZARIZ_NODE_MODULES || `${process.cwd()}/build-web/npm/node_modules/`);
const { chromium } = require('playwright-core');

const DESKTOP = process.env.ZARIZ_DESKTOP || 'build/zariz';
const CORPUS = new URL('../../tests/replays/', import.meta.url).pathname;
// Each row: the file, its score, its frames.
const manifest = readFileSync(join(CORPUS, 'MANIFEST.tsv'), 'utf8').split('\n')
  .filter((l) => l && !l.startsWith('#')).map((l) => l.split('\t'));
const short = readFileSync(join(CORPUS, 'short-round-then-quit.zrp'));
let browser, server, base, scratch;

before(async () => {
  ({ server, url: base } = await serve(process.env.ZARIZ_PAGE || 'build-web/page'));
  browser = await chromium.launch(CHROMIUM);
  scratch = mkdtempSync(join(tmpdir(), 'zariz-replay-web-'));
});

after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const VIEW = { viewport: { width: 800, height: 600 }, deviceScaleFactor: 1 };

// A fresh profile's page, with what would show as a fault collected (the
// program's refusals are console errors by design: they are kept apart).
async function open(url, { init } = {}) {
  const context = await browser.newContext(VIEW);
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const faults = [], errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => faults.push(e.message));
  page.on('crash', () => faults.push('the page crashed'));
  page.on('response', (r) => { if (r.status() >= 400) faults.push(`${r.url()}: ${r.status()}`); });
  await page.goto(url);
  return { context, page, faults, errors };
}

const link = (bytes) => base + '#replay=' + Buffer.from(bytes).toString('base64url');

// The page's verdict once it has one: verified, differs, refused or unchecked.
async function verdict(page, timeout = 60000) {
  await page.waitForFunction(() => ['verified', 'differs', 'refused', 'unchecked'].includes(document.body.dataset.verify), null,
    { timeout, polling: 50 });
  return page.evaluate(() => document.body.dataset.verify);
}

// What the desktop program says of `bytes` given as the file `name`: its
// exit status and its one line (with the file's path as the page names it).
function desktopVerify(bytes, name) {
  const path = join(scratch, name);
  writeFileSync(path, bytes);
  const r = spawnSync(DESKTOP, ['--verify', path], { encoding: 'utf8' });
  return { status: r.status, line: (r.stdout + r.stderr).trim().split('\n').pop().replace(path, name) };
}

const frameOf = async (page) => Number(/frame ([0-9]+) \//.exec(await page.title())?.[1] ?? -1);

test('the replay corpus verifies in the page as on the desktop', async () => {
  for (const [name, score, frames] of manifest) {
    const bytes = readFileSync(join(CORPUS, name));
    const desktop = desktopVerify(bytes, name);
    assert.equal(desktop.status, 0, `${name} on the desktop: ${desktop.line}`);
    assert.equal(desktop.line, `verified: ${frames} frames, score ${score}`);
    const { context, page, faults } = await open(base + '?verify' + link(bytes).slice(base.length));
    assert.equal(await verdict(page), 'verified', name);
    // The same line as the desktop's: frames and score.
    assert.equal(await page.textContent('#verdict'), desktop.line, name);
    assert.ok(await page.isVisible('#verdict'), name);
    assert.deepEqual(faults, [], name);
    await context.close();
  }
});

test('a shared link opened in a fresh profile plays the round, says it verifies, and seeks', async () => {
  const { context, page, faults, errors } = await open(link(short));
  assert.equal(await verdict(page), 'verified');
  assert.match(await page.textContent('#verdict'), /^verified: 1196 frames, score 0$/);
  assert.ok(await page.isVisible('#verdict'));
  // The round plays: the title's frame goes on, and the picture is not black.
  const first = await frameOf(page);
  await page.waitForFunction((first) => Number(/frame ([0-9]+) \//.exec(document.title)?.[1]) > first + 20, first);
  assert.ok(await page.evaluate(() => document.getElementById('screen').getContext('2d')
    .getImageData(0, 0, 240, 320).data.some((v, i) => i % 4 !== 3 && v !== 0)), 'the picture shows');
  // "10 s »" seeks 400 frames on; pause stops it.
  const before = await frameOf(page);
  await page.click('#replays button:text("10 s »")');
  await page.waitForFunction((before) => Number(/frame ([0-9]+) \//.exec(document.title)?.[1]) >= before + 400, before);
  await page.click('#replays button:text("pause")');
  await page.waitForFunction(() => / paused$/.test(document.title));
  const paused = await frameOf(page);
  await page.waitForTimeout(300);
  assert.equal(await frameOf(page), paused, 'no frame while paused');
  // "« 10 s" runs the replay again from its start, unseen, to the frame 400 back.
  await page.click('#replays button:text("« 10 s")');
  await page.waitForFunction((target) => Number(/frame ([0-9]+) \//.exec(document.title)?.[1]) === target &&
    / paused$/.test(document.title), paused - 400);
  await page.screenshot({ path: process.env.ZARIZ_REPLAY_SHOT || 'build-web/replay.png' });
  assert.deepEqual(faults, []);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a replay whose outcome is not the file\'s plays, and the page says it does not verify', async () => {
  // The last picture's hash, in the trailer, changed.
  const bytes = Buffer.from(short);
  bytes[bytes.length - 20] ^= 1;
  const desktop = desktopVerify(bytes, 'link.zrp');
  assert.equal(desktop.status, 1, desktop.line);
  const { context, page, faults } = await open(link(bytes));
  assert.equal(await verdict(page), 'differs');
  assert.equal(await page.textContent('#verdict'),
    'does not verify: ' + desktop.line.replace(/^.* does not verify: /, ''));
  assert.ok(await page.isVisible('#verdict'));
  assert.match(await page.title(), /replay .* frame [0-9]+ \//, 'it plays all the same');
  assert.deepEqual(faults, []);
  await context.close();
});

// Days of play in a few bytes (one record whose input holds still): the page
// plays it, but does not run it all headless beside to check it.
test('a replay longer than the page checks plays, unchecked', async () => {
  let at = 10;
  for (let k = 0; k < 3; k++) at += 1 + short[at];
  const head = Buffer.from(short.subarray(0, at + 6 + 4 + 1 + 1 + 8));
  const frames = 8000000;
  head.writeUInt32LE(frames, at + 6);
  head[at + 10] = 0;  // stopped
  const input = Buffer.from([0x10, ...[frames - 1].flatMap(function leb(v) { return v < 128 ? [v] : [(v & 127) | 128, ...leb(v >>> 7)]; })]);
  const packed = deflateSync(input, { level: 9 });
  const sizes = Buffer.alloc(8);
  sizes.writeUInt32LE(input.length, 0);
  sizes.writeUInt32LE(packed.length, 4);
  const bytes = Buffer.concat([head, sizes, packed, short.subarray(short.length - 20)]);
  const { context, page, faults } = await open(link(bytes));
  assert.equal(await verdict(page, 20000), 'unchecked');
  assert.match(await page.textContent('#verdict'), /^not checked here: 8000000 frames are more than this page runs/);
  await page.waitForFunction(() => / frame [0-9]+ \/ 8000000/.test(document.title), null, { timeout: 20000 });
  // On its own, the check refuses it at once.
  await page.goto(base + '?verify' + link(bytes).slice(base.length));
  assert.equal(await verdict(page, 20000), 'refused');
  assert.deepEqual(faults, []);
  await context.close();
});

// Each is refused by the page or by the program's reader, with one line and
// no crash or hang; the reader's line is the desktop program's.
test('a broken replay or link is refused with one clear line', async () => {
  const at = (bytes, i, value) => { const b = Buffer.from(bytes); b[i] = value; return b; };
  // Where the packed input starts: past the three names and the fixed fields.
  let packed = 10;
  for (let k = 0; k < 3; k++) packed += 1 + short[packed];
  packed += 4 + 2 + 4 + 1 + 1 + 8 + 4 + 4;
  const cases = [
    ['truncated', link(short.subarray(0, 100))],
    ['cut in its trailer', link(short.subarray(0, short.length - 3))],
    ['a byte of the packed input changed', link(at(short, packed + 40, short[packed + 40] ^ 0x55))],
    ['another format version', link(at(short, 8, 3))],
    ['another program', link(Buffer.concat([short.subarray(0, 10), Buffer.from([5]), Buffer.from('other'),
      short.subarray(16)]))],
    ['not a replay', link(Buffer.from('GIF89a, say, or anything else'))],
    ['not base64', base + '#replay=AB$%C', /cannot play 'link\.zrp': damaged/],
    ['empty', base + '#replay=', /cannot play 'link\.zrp': empty/],
  ];
  for (const [what, url, says] of cases) {
    const fragment = url.slice(url.indexOf('#replay=') + 8);
    let expected = says;
    if (!expected) {
      // The desktop program's line, with the page's name for the file.
      const desktop = desktopVerify(Buffer.from(fragment, 'base64url'), 'link.zrp');
      assert.equal(desktop.status, 2, `${what}: the desktop refuses it too (${desktop.line})`);
      expected = desktop.line;
    }
    const started = Date.now();
    const { context, page, faults } = await open(url);
    assert.equal(await verdict(page, 20000), 'refused', what);
    const notice = await page.waitForFunction(() => {
      const n = document.getElementById('notice');
      return n && !n.hidden && n.textContent;
    }).then((h) => h.jsonValue());
    assert.equal(notice.split('\n').length, 1, `${what}: one line, not ${JSON.stringify(notice)}`);
    if (typeof expected === 'string') assert.equal(notice, expected, what);
    else assert.match(notice, expected, what);
    assert.ok(await page.isHidden('#verdict'), `${what}: said once`);
    assert.ok(Date.now() - started < 20000, `${what}: at once`);
    assert.deepEqual(faults, [], what);
    await context.close();
  }
});

test('a desktop replay opened with the file button plays and verifies; a dropped file too large is refused; a link opened in the tab plays', async () => {
  // Desktop to page: the file button plays a corpus replay, which verifies.
  const { context, page, faults } = await open(base);
  await page.waitForFunction(() => performance.getEntriesByName('zariz-first-frame').length > 0);
  await page.setInputFiles('#replays input[type=file]', join(CORPUS, manifest[0][0]));
  await page.waitForURL(/#play$/);
  assert.equal(await verdict(page), 'verified');
  assert.match(await page.title(), /replay/);

  // A file dropped on the page that is larger than any replay is refused
  // before it is read.
  await page.goto(base);
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array((32 << 20) + 1)], 'huge.zrp'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
  assert.equal(await page.waitForFunction(() => !document.getElementById('notice').hidden &&
    document.getElementById('notice').textContent).then((h) => h.jsonValue()),
  "cannot play 'huge.zrp': larger than a replay can be (at most 32 MiB)");
  // A link opened in the tab that shows the game changes only the fragment:
  // the page starts again for it.
  await page.goto(link(short));
  assert.equal(await verdict(page), 'verified');
  assert.deepEqual(faults, []);
  await context.close();
});

test('a round played in the page is kept with the last 20, survives a reload, and verifies on the desktop', async () => {
  // Twenty rounds kept before: after one more, the oldest has gone.
  const old = Array.from({ length: 20 }, (_, i) => `round-20000101-0000${String(i).padStart(2, '0')}-00001196.zrp`);
  const context = await browser.newContext(VIEW);
  await context.addInitScript(([names, data]) => {
    if (sessionStorage.getItem('seeded')) return;
    for (const n of names) localStorage.setItem('zariz-replay:' + n, data);
    sessionStorage.setItem('seeded', 'yes');
  }, [old, short.toString('base64url')]);
  const page = await context.newPage();
  const faults = [];
  page.on('pageerror', (e) => faults.push(e.message));
  await page.goto(base);
  await page.waitForFunction(() => performance.getEntriesByName('zariz-first-frame').length > 0);
  assert.equal(await page.evaluate(() => document.body.dataset.rounds), '20');
  await page.waitForTimeout(500);
  // A tap on the title starts a round, which is lost with the stylus up.
  const [x, y] = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return [b.left + 120.5 * b.width / 240, b.top + 260.5 * b.height / 320];
  });
  await page.mouse.click(x, y);
  const rounds = () => page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('zariz-replay:round-'))
    .map((k) => k.slice('zariz-replay:'.length)).sort());
  await page.waitForFunction(() => Object.keys(localStorage).some((k) => k.startsWith('zariz-replay:round-') &&
    !k.startsWith('zariz-replay:round-20000101-')),
    null, { timeout: 60000 });
  const kept = await rounds();
  assert.deepEqual(kept.slice(0, 19), old.slice(1), 'the oldest went, the other 19 stay');
  assert.equal(kept.length, 20);
  const made = kept[19];
  const bytes = Buffer.from(await page.evaluate((n) => localStorage.getItem('zariz-replay:' + n), made), 'base64url');
  const desktop = desktopVerify(bytes, made);
  assert.equal(desktop.status, 0, `the page's round on the desktop: ${desktop.line}`);
  assert.match(desktop.line, /^verified: [0-9]+ frames, score [0-9]+$/);

  // Kept across a reload, chosen in the list, and played from there.
  await page.reload();
  await page.waitForFunction(() => performance.getEntriesByName('zariz-first-frame').length > 0);
  assert.equal(await page.inputValue('#replays select'), made);
  assert.deepEqual(await rounds(), kept);
  // download saves the file itself.
  const [saved] = await Promise.all([page.waitForEvent('download'), page.click('#replays button:text("download")')]);
  assert.equal(saved.suggestedFilename(), made);
  assert.ok(readFileSync(await saved.path()).equals(bytes), 'the downloaded file is the kept replay');
  await page.click('#replays button:text("replay")');
  await page.waitForURL(/#play$/);
  assert.equal(await verdict(page), 'verified');
  assert.equal(await page.textContent('#verdict'), desktop.line);
  assert.deepEqual(faults, []);
  await context.close();
});
