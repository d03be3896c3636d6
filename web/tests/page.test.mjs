// The page in Debian's chromium, driven through the browser's own input
// (touch and mouse events as a device would send them, not calls into the
// program). Run by ./web.sh --test; needs the page built into build-web/page
// and the desktop program for the parity check.
//   ZARIZ_PAGE      the built page (default build-web/page)
//   ZARIZ_DESKTOP   the desktop program (default build/zariz)
//   ZARIZ_SHOT      where to write the page's screenshot (default build-web/screenshot.png)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { CHROMIUM, serve } from '../serve.mjs';

const require = createRequire(process.env.ZARIZ_NODE_MODULES || `${process.cwd()}/build-web/npm/node_modules/`);
const { chromium } = require('playwright-core');

const W = 240, H = 320;
const QUIT = [232, 8];  // the quit button, in picture pixels
let browser, server, base;

before(async () => {
  ({ server, url: base } = await serve(process.env.ZARIZ_PAGE || 'build-web/page'));
  browser = await chromium.launch(CHROMIUM);
});

after(async () => {
  await browser?.close();
  server?.close();
});

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const DESKTOP = { viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1 };

// A fresh page with everything that would show as a fault collected.
async function open(query = '', options = PHONE) {
  const context = await browser.newContext(options);
  await context.addInitScript(probe);
  const page = await context.newPage();
  const faults = [];
  page.on('console', (m) => { if (m.type() === 'error') faults.push(m.text()); });
  page.on('pageerror', (e) => faults.push(e.message));
  page.on('requestfailed', (r) => faults.push(`${r.url()}: ${r.failure()?.errorText}`));
  page.on('response', (r) => { if (r.status() >= 400) faults.push(`${r.url()}: ${r.status()}`); });
  await page.goto(base + query);
  return { context, page, faults };
}

async function firstFrame(page) {
  await page.waitForFunction(() => performance.getEntriesByName('zariz-first-frame').length > 0);
  return page.evaluate(() => performance.getEntriesByName('zariz-first-frame')[0].startTime);
}

// Page coordinates (CSS pixels) of the middle of picture pixel (x, y).
async function at(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return [r.left + (x + 0.5) * r.width / W, r.top + (y + 0.5) * r.height / H];
}

// Looks at the picture inside the page: taking it out costs more than a frame.
function probe() {
  const pixels = () => document.getElementById('screen').getContext('2d').getImageData(0, 0, 240, 320).data;
  window.zprobe = {
    // Any pixel in the rectangle that is not black.
    inked(x0, y0, x1, y1) {
      const p = pixels();
      for (let y = y0; y < y1; y++)
        for (let x = x0; x < x1; x++) if (p[(y * 240 + x) * 4] || p[(y * 240 + x) * 4 + 1] || p[(y * 240 + x) * 4 + 2]) return true;
      return false;
    },
    // The 16 x 16 block centred on (x, y), the cursor's size, as a string.
    block(x, y) {
      const p = pixels(), out = [];
      for (let j = y - 8; j < y + 8; j++)
        for (let i = x - 8; i < x + 8; i++) out.push(p.slice((j * 240 + i) * 4, (j * 240 + i) * 4 + 3).join());
      return out.join(' ');
    },
    picture: () => pixels().join(),
  };
}

const frames = (page, n) => page.waitForTimeout(n * 25);

// Waits until `check` (run in the page, with `arg`) gives something true, and
// returns it: frames come when the browser gets round to them, later on a
// busy machine. Fails after 10 s.
async function until(page, check, arg, what) {
  try {
    return await (await page.waitForFunction(check, arg, { timeout: 10000, polling: 25 })).jsonValue();
  } catch {
    assert.fail(what);
  }
}

// The title screen once its logo has faded in and nothing moves any more
// (the same picture a quarter of a second apart).
async function stillTitle(page) {
  await firstFrame(page);
  await until(page, () => new Promise((done) => {
    const before = zprobe.picture();
    setTimeout(() => done(zprobe.inked(20, 228, 220, 240) && zprobe.picture() === before), 250);
  }), null, 'the title screen comes to rest');
}

test('the page loads without a console error, with its icon and manifest', async () => {
  const { context, page, faults } = await open();
  const ms = await firstFrame(page);
  console.log(`first frame ${ms.toFixed(0)} ms after the start of navigation`);
  await frames(page, 8);
  const { manifest, icons } = await page.evaluate(async () => ({
    manifest: await (await fetch(document.querySelector('link[rel=manifest]').href)).json(),
    icons: [...document.querySelectorAll('link[rel~=icon]')].map((l) => l.href),
  }));
  assert.ok(manifest.icons.length > 0 && icons.length > 0);
  for (const href of [...manifest.icons.map((i) => i.src), ...icons]) {
    const response = await page.request.get(new URL(href, base).href);
    assert.equal(response.status(), 200, href);
    assert.match(response.headers()['content-type'], /^image\//, href);
  }
  assert.deepEqual(faults, []);
  await context.close();
});

test('the best score kept in localStorage shows beside the picture and in the title', async () => {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(() => localStorage.setItem('zariz-best-score', '4040\n'));
  const page = await context.newPage();
  await page.goto(base);
  await firstFrame(page);
  assert.equal(await page.textContent('#best'), 'best 4040');
  assert.match(await page.title(), /best 4040$/);
  const [picture, score] = await page.evaluate(() => ['screen', 'best'].map((id) => {
    const b = document.getElementById(id).getBoundingClientRect();
    return { top: b.top, bottom: b.bottom };
  }));
  assert.ok(score.top >= picture.bottom, 'the score is below the picture, not over it');
  await context.close();
});

test('bad usage and a frame count beyond the page\'s bound are shown on the page', async () => {
  for (const [query, says] of [['?frames=abc', '--frames needs a whole number'],
                               ['?headless&frames=100001', 'at most 100000']]) {
    const { context, page } = await open(query);
    const text = await until(page, () => {
      const n = document.getElementById('notice');
      return n && !n.hidden && n.textContent;
    }, null, `a visible message for ${query}`);
    assert.ok(text.includes(says), text);
    await context.close();
  }
});

test('a tab keeps the larger of its best score and the one another tab stored', async () => {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(() => {
    if (!sessionStorage.getItem('seeded')) {
      localStorage.setItem('zariz-best-score', '300\n');
      sessionStorage.setItem('seeded', 'yes');
    }
  });
  const page = await context.newPage();
  await page.goto(base);
  await firstFrame(page);
  // Another tab stores a better score; this one then beats its own 300 with 500.
  await page.evaluate(() => {
    localStorage.setItem('zariz-best-score', '9000\n');
    Module.zp.title('ZAriz', ' - best 500');
  });
  assert.equal(await page.evaluate(() => localStorage.getItem('zariz-best-score')), '9000\n');
  // A score past every stored one is kept at once.
  await page.evaluate(() => Module.zp.title('ZAriz', ' - best 9100'));
  assert.equal(await page.evaluate(() => localStorage.getItem('zariz-best-score')), '9100\n');
  await context.close();
});

// Browsers make sound only after a touch or a key: none before, then the
// frames' sound is scheduled. The mute button and M mute it, and the choice
// is kept across a reload.
test('sound starts at the first touch; the mute button and M mute it, and it is kept', async () => {
  const { context, page, faults } = await open('', PHONE);
  await firstFrame(page);
  await frames(page, 4);
  assert.equal(await page.evaluate(() => document.body.dataset.sound), undefined, 'no audio before a touch');
  await page.touchscreen.tap(...await at(page, 120, 250));
  await until(page, () => document.body.dataset.sound === 'running', null, 'the sound runs after the first touch');
  await until(page, () => Module.zp.soundFrames() >= 20, null, 'the frames\' sound reaches the speakers');
  const pressed = () => page.evaluate(() => document.getElementById('mute').getAttribute('aria-pressed'));
  assert.equal(await pressed(), 'false');
  const mute = await page.evaluate(() => {
    const m = document.getElementById('mute').getBoundingClientRect(), s = document.getElementById('screen').getBoundingClientRect();
    return { x: m.left + m.width / 2, y: m.top + m.height / 2, clear: m.top >= s.bottom || m.right <= s.left || m.left >= s.right };
  });
  assert.ok(mute.clear, 'the button is beside the picture, not over it');
  await page.touchscreen.tap(mute.x, mute.y);
  assert.equal(await pressed(), 'true');
  assert.equal(await page.evaluate(() => localStorage.getItem('zariz-muted')), '1');
  await page.reload();
  await firstFrame(page);
  assert.equal(await pressed(), 'true', 'kept across a reload');
  await page.keyboard.press('m');
  assert.equal(await pressed(), 'false', 'M brings the sound back');
  assert.deepEqual(faults, []);
  await context.close();
});

test('after one visit the page plays offline', async () => {
  const { context, page, faults } = await open('?seed=1');
  await firstFrame(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await context.setOffline(true);
  await page.reload();
  await firstFrame(page);
  assert.deepEqual(faults, []);
  await context.close();
});

test('?headless&demo&seed=3&frames=2000&hash prints the desktop program\'s lines, picture and sound', async () => {
  const desktop = execFileSync(process.env.ZARIZ_DESKTOP || 'build/zariz',
    ['--headless', '--demo', '--seed', '3', '--frames', '2000', '--hash'], { encoding: 'utf8' });
  const expected = desktop.split('\n').filter((l) => /^(hash|audio) /.test(l));
  assert.equal(expected.length, 2);
  assert.match(expected[1], /^audio [0-9a-f]{16}$/);
  const { context, page, faults } = await open('?headless&demo&seed=3&frames=2000&hash');
  const lines = [];
  const both = new Promise((resolve) => page.on('console', (m) => {
    if (/^(hash|audio) /.test(m.text()) && lines.push(m.text()) === 2) resolve();
  }));
  await Promise.race([both, page.waitForTimeout(60000)]);
  assert.deepEqual(lines, expected);
  assert.deepEqual(faults, []);
  await context.close();
});

// The run gives the browser its turn every 40 ms of its work: a timer of the
// page keeps firing through it. (Without that, 20,000 frames hold the page
// for their whole run, seconds.)
test('a long headless run in the page leaves the page its turn', async () => {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(() => {
    let last = performance.now();
    window.zgaps = [];
    setInterval(() => {
      const now = performance.now();
      window.zgaps.push(now - last);
      last = now;
    }, 5);
  });
  const page = await context.newPage();
  const done = page.waitForEvent('console', { predicate: (m) => m.text().startsWith('hash '), timeout: 120000 });
  await page.goto(base + '?headless&demo&seed=3&frames=20000&hash');
  await done;
  const gaps = await page.evaluate(() => window.zgaps);
  assert.ok(gaps.length > 10, `the timer ran ${gaps.length} times`);
  // A run that never gave the browser its turn shows as one gap of nearly the
  // whole time; a busy machine may stretch a single turn past 250 ms now and
  // then, never to a quarter of it.
  const longest = Math.max(...gaps.slice(1));
  const total = gaps.slice(1).reduce((a, b) => a + b, 0);
  assert.ok(longest < Math.max(250, total / 4),
    `the page waited ${longest.toFixed(0)} ms for its turn, in ${total.toFixed(0)} ms`);
  await context.close();
});

test('a page in the background pauses the game, which then goes on as if nothing happened', async () => {
  const desktop = execFileSync(process.env.ZARIZ_DESKTOP || 'build/zariz',
    ['--headless', '--demo', '--seed', '3', '--frames', '160', '--hash'], { encoding: 'utf8' });
  const { context, page, faults } = await open('?demo&seed=3&frames=160&hash', DESKTOP);
  const line = page.waitForEvent('console', { predicate: (m) => m.text().startsWith('hash '), timeout: 60000 });
  await firstFrame(page);
  await frames(page, 20);
  // The browser's signal for a tab sent to the background (a headless
  // browser has no other tab to show instead).
  const visibility = (hidden) => page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await visibility(true);
  await frames(page, 2);
  const before = await page.evaluate(() => zprobe.picture());
  await frames(page, 40);
  assert.ok(await page.evaluate((before) => zprobe.picture() === before, before), 'no frame while hidden');
  await visibility(false);
  assert.equal((await line).text(), desktop.trim().split('\n').find((l) => l.startsWith('hash ')));
  assert.deepEqual(faults, []);
  await context.close();
});

// The same drag by touch and by mouse: a press on the title screen starts a
// round, the cursor follows the drag, goes on following after a trip off the
// picture with the button held, and the release leaves it where it was.
const drivers = {
  async touch(page) {
    const cdp = await page.context().newCDPSession(page);
    const send = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    return {
      down: ([x, y]) => send('touchStart', [{ x, y }]),
      move: ([x, y]) => send('touchMove', [{ x, y }]),
      up: () => send('touchEnd', []),
    };
  },
  async mouse(page) {
    return {
      down: async ([x, y]) => { await page.mouse.move(x, y); await page.mouse.down(); },
      move: ([x, y]) => page.mouse.move(x, y, { steps: 4 }),
      up: () => page.mouse.up(),
    };
  },
};

for (const [name, driver] of Object.entries(drivers)) {
  test(`a ${name} drag starts a round and moves the cursor`, async () => {
    const { context, page, faults } = await open('?seed=5', name === 'touch' ? PHONE : DESKTOP);
    const input = await driver(page);
    await stillTitle(page);
    assert.ok(!(await page.evaluate(() => zprobe.inked(32, 4, 90, 16))), 'no level shown on the title screen');

    const B1 = [40, 60], B2 = [60, 250];
    await input.down(await at(page, 120, 260));
    await frames(page, 2);
    await input.move(await at(page, ...B1));
    const cursor = await until(page, ([x, y]) => zprobe.inked(32, 4, 90, 16) && zprobe.inked(x - 8, y - 8, x + 8, y + 8) &&
      zprobe.block(x, y), B1, 'the round starts and shows its level, the cursor under the stylus');
    await input.move(await at(page, -10, 150));   // off the picture, to its left
    await frames(page, 2);
    await input.move(await at(page, ...B2));
    await until(page, ({ B2, cursor }) => zprobe.block(...B2) === cursor, { B2, cursor },
      'the cursor follows the drag back onto the picture');
    assert.notEqual(await page.evaluate((B1) => zprobe.block(...B1), B1), cursor, 'the cursor left its old place');
    await input.up();
    if (name === 'touch') await page.screenshot({ path: process.env.ZARIZ_SHOT || 'build-web/screenshot.png' });
    assert.deepEqual(faults, []);
    await context.close();
  });
}

test('Space pauses and goes on; the repeats of a held Space change nothing', async () => {
  const { context, page, faults } = await open('', DESKTOP);
  await firstFrame(page);
  await page.keyboard.down(' ');
  await page.waitForFunction(() => / paused$/.test(document.title));
  for (let i = 0; i < 3; i++) await page.keyboard.down(' ');  // the browser repeats a held key
  await page.keyboard.up(' ');
  await page.waitForTimeout(300);
  assert.match(await page.title(), / paused$/);
  await page.keyboard.press(' ');
  await page.waitForFunction(() => !/ paused$/.test(document.title));
  assert.deepEqual(faults, []);
  await context.close();
});

test('a tap shorter than a frame on the quit button ends the game', async () => {
  for (const [name, options] of [['touch', PHONE], ['mouse', DESKTOP]]) {
    const { context, page, faults } = await open('', options);
    await firstFrame(page);
    await frames(page, 4);
    const [x, y] = await at(page, ...QUIT);
    if (name === 'touch') await page.touchscreen.tap(x, y);
    else await page.mouse.click(x, y);
    await page.waitForFunction(() => document.body.dataset.ended === 'yes', null, { timeout: 5000 });
    // No round was lost: the page says the game ended, not that it is over.
    assert.match(await page.evaluate(() => document.getElementById('ended').textContent), /^Ended\./, name);
    // The click the browser makes of the ending tap does not start a new game;
    // a tap on the message does.
    await frames(page, 12);
    assert.equal(await page.evaluate(() => document.body.dataset.ended), 'yes', `${name}: still ended`);
    const message = await page.evaluate(() => {
      const b = document.getElementById('ended').getBoundingClientRect();
      return [b.left + b.width / 2, b.top + b.height / 2];
    });
    if (name === 'touch') await page.touchscreen.tap(...message);
    else await page.mouse.click(...message);
    await page.waitForFunction(() => document.body.dataset.ended !== 'yes', null, { timeout: 5000 });
    assert.deepEqual(faults, [], name);
    await context.close();
  }
});

test('the picture takes the largest whole scale that fits, pixel for pixel', async () => {
  const cases = [{ options: PHONE, scale: 4 }, { options: DESKTOP, scale: 3 }];
  for (const { options, scale } of cases) {
    const { context, page, faults } = await open('', options);
    await stillTitle(page);
    const dpr = options.deviceScaleFactor;
    const place = await page.evaluate(() => {
      const b = document.getElementById('screen').getBoundingClientRect();
      return [b.left, b.top, b.width, b.height];
    });
    const [left, top, width, height] = place.map((v) => Math.round(v * dpr));
    assert.deepEqual([width, height], [W * scale, H * scale], JSON.stringify(options.viewport));
    const vw = options.viewport.width * dpr, vh = options.viewport.height * dpr;
    assert.ok(Math.abs(left - (vw - width) / 2) <= dpr && Math.abs(top - (vh - height) / 2) <= dpr, 'centred');

    // What reaches the screen: every device pixel of the picture is its
    // picture pixel, unblurred (compared in the page, which decodes the PNG).
    // The picture may not move between the two looks: the title stands still.
    const png = (await page.screenshot()).toString('base64');
    const wrong = await page.evaluate(async ({ png, left, top, scale }) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + png;
      await image.decode();
      const c = new OffscreenCanvas(image.width, image.height);
      const g = c.getContext('2d');
      g.drawImage(image, 0, 0);
      const shot = g.getImageData(left, top, 240 * scale, 320 * scale).data;
      const pic = document.getElementById('screen').getContext('2d').getImageData(0, 0, 240, 320).data;
      let wrong = 0;
      for (let y = 0; y < 320 * scale; y++)
        for (let x = 0; x < 240 * scale; x++) {
          const s = (y * 240 * scale + x) * 4, p = (Math.floor(y / scale) * 240 + Math.floor(x / scale)) * 4;
          if (shot[s] !== pic[p] || shot[s + 1] !== pic[p + 1] || shot[s + 2] !== pic[p + 2]) wrong++;
        }
      return wrong;
    }, { png, left, top, scale });
    assert.equal(wrong, 0, 'device pixels that differ from their picture pixel');
    assert.deepEqual(faults, []);
    await context.close();
  }
});
