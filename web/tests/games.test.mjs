// A game of an author's, built by zariz_add_game: the brick-breaker example's
// page (build-web/cmake/brick-page) draws and sounds as its desktop program
// does, carries its own title, and keeps its settings under its own name.
//   ZARIZ_BRICK_PAGE   the built page (default build-web/cmake/brick-page)
//   ZARIZ_BRICK        the desktop program (default build/brick)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { CHROMIUM, serve } from '../serve.mjs';
import { pageLines } from '../page-hash.mjs';

const require = createRequire(process.env.ZARIZ_NODE_MODULES || `${process.cwd()}/build-web/npm/node_modules/`);
const { chromium } = require('playwright-core');
let browser, server, base;

before(async () => {
  ({ server, url: base } = await serve(process.env.ZARIZ_BRICK_PAGE || 'build-web/cmake/brick-page'));
  browser = await chromium.launch(CHROMIUM);
});

after(async () => {
  await browser?.close();
  server?.close();
});

test('the brick-breaker\'s page draws and sounds as its desktop program, under its own title', async () => {
  const options = ['--headless', '--frames', '100', '--seed', '1', '--hash'];
  const desktop = execFileSync(process.env.ZARIZ_BRICK || 'build/brick', options, { encoding: 'utf8' });
  const expected = desktop.split('\n').filter((l) => /^(hash|audio) /.test(l));
  assert.equal(expected.length, 2);
  const { lines, title, faults } = await pageLines(browser, base, options);
  assert.deepEqual(lines, expected);
  assert.equal(title, 'Brick');
  assert.deepEqual(faults, []);
});

test('the brick-breaker\'s page keeps its sound setting under its own name', async () => {
  const context = await browser.newContext({ viewport: { width: 480, height: 700 } });
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(() => performance.getEntriesByName('zariz-first-frame').length > 0);
  await page.keyboard.press('m');
  await page.waitForFunction(() => localStorage.getItem('brick-muted') === '1');
  assert.equal(await page.evaluate(() => localStorage.getItem('zariz-muted')), null);
  await context.close();
});
