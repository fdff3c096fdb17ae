// What the browser tests share about the built game page: where it is, how it tells that it
// started and what it reports, and a phone-sized headless Chromium showing it.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { kPhone, launchChromium } from './browser.mjs';
import { serveFolder } from './server.mjs';

export const kRepo = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
export const kDir = resolve(process.env.INNERLINE_WEB_DIR ?? join(kRepo, 'build/web/src/app'));
export const kPage = process.env.INNERLINE_WEB_PAGE ?? 'innerline.html';
// The page steps the game by a fixed frame time, like the desktop's headless runs, so a run
// in the browser is the same run as on the desktop (game arguments: see web/shell.html).
export const kDt = '0.016666668';
// The page is ready after its first frame, or has given up (a run that could not start).
export const kReadyOrExited = 'window.innerline !== undefined && (window.innerline.ready === true || window.innerline.exitCode !== undefined)';

// Every analytics event among the console lines: `innerline-event {"event":...,"data":{...}}`.
export function eventsIn(consoleLines) {
  const prefix = 'log: innerline-event ';
  return consoleLines.filter((line) => line.startsWith(prefix)).map((line) => JSON.parse(line.slice(prefix.length)));
}

// Polls `condition` (plain or async) every `pollMs` until it holds. After `limitMs` it fails
// naming `what`, with the last `tail` console lines (all of them by default).
export async function waitUntil(what, condition, limitMs, consoleLines, { tail = Infinity, pollMs = 50 } = {}) {
  const start = Date.now();
  while (!(await condition())) {
    if (Date.now() - start > limitMs) throw new Error(`${what} did not happen in ${limitMs / 1000} s; console:\n${consoleLines.slice(-tail).join('\n')}`);
    await new Promise((r) => setTimeout(r, pollMs));
  }
}

// The built folder served from 127.0.0.1 and a new page in a phone-sized headless Chromium,
// not yet opened. The page's console messages are appended to `consoleLines` as "TYPE: TEXT",
// its uncaught errors to `pageErrors`. Resolves to { server, browser, context, page }.
export async function startPhone(consoleLines, pageErrors) {
  const server = await serveFolder(kDir);
  try {
    const browser = await launchChromium();
    const context = await browser.newContext(kPhone);
    const page = await context.newPage();
    page.on('console', (message) => consoleLines.push(`${message.type()}: ${message.text()}`));
    page.on('pageerror', (error) => pageErrors.push(String(error)));
    return { server, browser, context, page };
  } catch (error) {
    await server.close();
    throw error;
  }
}

// The centre of the UI object at `path` (e.g. "Canvas/MainMenu/PlayButton") in the page's CSS
// pixels, or null when it is not showing.
export function uiPointOf(page, path) {
  return page.evaluate((p) => {
    const text = Module.ccall('innerline_debug_ui_point', 'string', ['string'], [p]);
    if (!text) return null;
    const [x, y] = text.split(' ').map(Number);
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    const k = canvas.width / canvas.clientWidth;
    return { x: box.left + x / k, y: box.top + y / k };
  }, path);
}
