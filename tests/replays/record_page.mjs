// Records a corpus replay in the web page, in headless chromium: a hand on
// the mouse (real pointer events, in small jittered steps) that looks at the
// picture, as a player does, to lead the balls into the squares: it holds the
// stylus just behind the square nearest the balls, as seen from them, and
// steps aside when a ball comes close. The round ends when a ball reaches the
// stylus; its replay, which the page keeps, is written to OUT.
//   node tests/replays/record_page.mjs PAGE_DIR OUT.zrp [SEED]
// (the corpus: seed 7 gave page-lures-balls-into-squares, 33 page-lures-balls-one-scores)
// (PAGE_DIR: build-web/page; playwright-core as for ./web.sh --test.) Then
// add OUT's row to MANIFEST.tsv from `zariz --replay OUT --headless`.
import { createRequire } from 'node:module';
import { writeFileSync } from 'node:fs';
import { serve } from '../../web/serve.mjs';

const require = createRequire(process.env.ZARIZ_NODE_MODULES || `${process.cwd()}/build-web/npm/node_modules/`);
const { chromium } = require('playwright-core');
const [dir, out, seedText = '1'] = process.argv.slice(2);
let seed = Number(seedText);
const random = () => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 8) / (1 << 24);

const { server, url } = await serve(dir);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await (await browser.newContext({ viewport: { width: 800, height: 600 } })).newPage();
await page.goto(url);
await page.waitForFunction(() => performance.getEntriesByName('zariz-first-frame').length > 0);
const box = await page.evaluate(() => {
  const b = document.getElementById('screen').getBoundingClientRect();
  return { left: b.left, top: b.top, scale: b.width / 240 };
});
const screen = (x, y) => [box.left + (x + 0.5) * box.scale, box.top + (y + 0.5) * box.scale];

// What the picture shows: the squares (grey) and the balls (blue), as
// centres of their pixels' clusters.
const look = () => page.evaluate(() => {
  const p = document.getElementById('screen').getContext('2d').getImageData(0, 0, 240, 320).data;
  const grey = [], blue = [];
  for (let y = 20; y < 300; y++)
    for (let x = 0; x < 240; x++) {
      const i = (y * 240 + x) * 4, r = p[i], g = p[i + 1], b = p[i + 2];
      if (r > 140 && r < 230 && Math.abs(r - g) < 8 && b >= r && b - r < 16) grey.push([x, y]);
      else if (b > 150 && b > r + 60 && b > g + 30) blue.push([x, y]);
    }
  const clusters = (points, min) => {
    const out = [];
    for (const [x, y] of points) {
      const c = out.find((c) => Math.abs(c.x / c.n - x) < 10 && Math.abs(c.y / c.n - y) < 10);
      if (c) { c.x += x; c.y += y; c.n++; } else out.push({ x, y, n: 1 });
    }
    return out.filter((c) => c.n >= min).map((c) => [c.x / c.n, c.y / c.n]);
  };
  return { squares: clusters(grey, 30), balls: clusters(blue, 6) };
});

let at = [120, 200];
async function moveTo(x, y, steps) {
  const [x0, y0] = at;
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    await page.mouse.move(...screen(x0 + (x - x0) * t + (random() - 0.5) * 3, y0 + (y - y0) * t + (random() - 0.5) * 3));
  }
  at = [x, y];
}
const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));

// A press on the title starts the round; the stylus stays held.
await page.waitForTimeout(800);
await moveTo(120, 250, 4);
await page.mouse.down();
const started = Date.now();
while (Date.now() - started < 120000) {
  const kept = await page.evaluate(() => Object.keys(localStorage).find((k) => k.startsWith('zariz-replay:round-')));
  if (kept) break;
  const { squares, balls } = await look();
  let [tx, ty] = at;
  const near = balls.map(([bx, by]) => [bx, by, Math.hypot(bx - at[0], by - at[1])]).sort((a, b) => a[2] - b[2])[0];
  if (near && near[2] < 30) {
    // Aside, away from the ball.
    const d = Math.max(near[2], 1);
    tx = at[0] + (at[0] - near[0]) / d * 40 + (random() - 0.5) * 20;
    ty = at[1] + (at[1] - near[1]) / d * 40 + (random() - 0.5) * 20;
  } else if (squares.length && balls.length) {
    const mx = balls.reduce((s, b) => s + b[0], 0) / balls.length, my = balls.reduce((s, b) => s + b[1], 0) / balls.length;
    const [sx, sy] = squares.map((s) => [s[0], s[1], Math.hypot(s[0] - mx, s[1] - my)]).sort((a, b) => a[2] - b[2])[0];
    const d = Math.max(Math.hypot(sx - mx, sy - my), 1);
    tx = sx + (sx - mx) / d * 24;
    ty = sy + (sy - my) / d * 24;
  } else {
    tx = 120 + (random() - 0.5) * 120;
    ty = 170 + (random() - 0.5) * 160;
  }
  tx = clamp(tx, 12, 228);
  ty = clamp(ty, 36, 300);
  await moveTo(tx, ty, 3);
  await page.waitForTimeout(30 + random() * 40);
}
await page.mouse.up();
const found = await page.waitForFunction(() => Object.keys(localStorage).find((k) => k.startsWith('zariz-replay:round-')),
  null, { timeout: 30000 }).then((h) => h.jsonValue());
writeFileSync(out, Buffer.from(await page.evaluate((k) => localStorage.getItem(k), found), 'base64url'));
console.log(`${found.slice('zariz-replay:'.length)} written to ${out}`);
await browser.close();
server.close();
