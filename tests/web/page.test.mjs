// Browser test of the WebAssembly build: serves the built page from 127.0.0.1, opens it in
// headless Chromium on a portrait touch phone, waits until the game says it is ready, takes a
// screenshot and checks that something was drawn.
//
//   cmake --preset web && cmake --build --preset web
//   cd tests/web && npm ci && npm test
//
// Environment (all optional):
//   INNERLINE_WEB_DIR         folder to serve (default: build/web/src/app)
//   INNERLINE_WEB_PAGE        page in it (default: innerline.html)
//   INNERLINE_WEB_QUERY       query string: game arguments, see web/shell.html (e.g. "level=1")
//   INNERLINE_WEB_READY       JavaScript expression that is true once the page is ready
//   INNERLINE_WEB_SCREENSHOT  where to write the screenshot (default: build/web/screenshot.png)
//   CHROMIUM                  browser executable (default: /usr/bin/chromium)
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { kPhone, launchChromium } from './lib/browser.mjs';
import { imageStats, isBlank } from './lib/image.mjs';
import { serveFolder } from './lib/server.mjs';

const kRepo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const kDir = resolve(process.env.INNERLINE_WEB_DIR ?? join(kRepo, 'build/web/src/app'));
const kPage = process.env.INNERLINE_WEB_PAGE ?? 'innerline.html';
const kQuery = process.env.INNERLINE_WEB_QUERY ?? '';
const kScreenshot = resolve(process.env.INNERLINE_WEB_SCREENSHOT ?? join(kRepo, 'build/web/screenshot.png'));
// A hang guard for loading under software WebGL, not a performance check.
const kLoadLimitMs = 120_000;

// ---- Game-specific: the page's ready hook ----------------------------------------------------
// TODO(game hooks): the web backend sets window.innerline = { ready: true, frame: N, ... } after
// its first presented frame. Until it exists, pass INNERLINE_WEB_READY to wait on another hook.
const kReady = process.env.INNERLINE_WEB_READY ?? 'window.innerline !== undefined && window.innerline.ready === true';

const missing = !existsSync(join(kDir, kPage)) && `no ${join(kDir, kPage)}: build the web preset first`;

let server;
let browser;
let page;
const consoleLines = [];
const pageErrors = [];

before(async () => {
  if (missing) return;
  server = await serveFolder(kDir);
  browser = await launchChromium();
  const context = await browser.newContext(kPhone);
  page = await context.newPage();
  page.on('console', (message) => consoleLines.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  await page.goto(`${server.url}${kPage}${kQuery ? `?${kQuery}` : ''}`);
  await page.waitForFunction(kReady, null, { timeout: kLoadLimitMs, polling: 100 }).catch((error) => {
    throw new Error(`page never became ready (${kReady}); console:\n${consoleLines.join('\n')}\n${error.message}`);
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

test('the page gets a WebGL2 context on the phone viewport', { skip: missing }, async () => {
  const canvas = await page.evaluate(() => {
    const element = document.getElementById('canvas');
    return { cssWidth: element.clientWidth, cssHeight: element.clientHeight, width: element.width, height: element.height };
  });
  assert.equal(canvas.cssHeight, kPhone.viewport.height, 'the canvas fills the window height');
  assert.equal(canvas.cssWidth, kPhone.viewport.width, 'a portrait window is filled in width too');
  assert.ok(canvas.width > 0 && canvas.height > 0, `drawing buffer is ${canvas.width}x${canvas.height}`);
  assert.ok(await page.evaluate(() => typeof WebGL2RenderingContext === 'function'));
});

test('the first screen is drawn, not blank', { skip: missing }, async () => {
  const png = await page.screenshot();
  await mkdir(dirname(kScreenshot), { recursive: true });
  await writeFile(kScreenshot, png);
  const stats = await imageStats(browser, png);
  assert.ok(!isBlank(stats), `screenshot ${kScreenshot} is one colour: ${JSON.stringify(stats)}`);

  // ---- Game-specific checks: filled in when the game's hooks exist -------------------------
  // TODO(game hooks): e.g. the title screen's colours, a tap starting a run (page.touchscreen),
  // the ball moving between two reads of window.innerline.
});

test('the page runs without errors', { skip: missing }, () => {
  assert.deepEqual(pageErrors, [], `uncaught errors; console:\n${consoleLines.join('\n')}`);
  const aborted = consoleLines.filter((line) => line.includes('innerline: aborted') || line.includes('innerline: uncaught'));
  assert.deepEqual(aborted, []);
});
