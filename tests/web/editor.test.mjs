// Browser test of the level editor on a phone-sized touch page: a small level built by touch
// (a third wall added and dragged into place, the goal dragged), test-played, proved by the
// game's own solver, its link copied; the link opened in a fresh browser context plays that
// level proven winnable, is won by the schedule it carries, and offers "Edit a copy".
//
//   cmake --preset web && cmake --build --preset web
//   cd tests/web && npm ci && node --test editor.test.mjs
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { inflateSync } from 'node:zlib';

import { kPhone } from './lib/browser.mjs';
import { eventsIn, kDir, kDt, kPage, kReadyOrExited, startPhone, uiPointOf, waitUntil as waitUntilIn } from './lib/game_page.mjs';

// Hang guards for software WebGL on a busy machine, not performance checks.
const kLimitMs = 240_000;
// The proof plays the level about 150 times at 6 ms of each display frame; software WebGL
// draws a frame in tens of milliseconds, so on a busy machine it takes minutes.
const kProofLimitMs = 900_000;
const missing = !existsSync(join(kDir, kPage)) ? `no ${join(kDir, kPage)}: build the web preset first` : false;

let server;
let browser;
let context;
let page;
let cdp;
const consoleLines = [];
const pageErrors = [];

const waitUntil = (what, condition) => waitUntilIn(what, condition, kLimitMs, consoleLines, { tail: 40, pollMs: 30 });
const status = () => page.evaluate(() => window.innerline.status());
const frame = () => page.evaluate(() => window.innerline.frame);
const uiText = (path) => page.evaluate((p) => Module.ccall('innerline_debug_ui_text', 'string', ['string'], [p]), path);

async function frames(n) {
  const from = await frame();
  await waitUntil(`${n} frames`, async () => (await frame()) >= from + n);
}

// The rectangle of a UI object in CSS pixels (top left, width, height).
async function uiRect(path) {
  return page.evaluate((p) => {
    const text = Module.ccall('innerline_debug_ui_rect', 'string', ['string'], [p]);
    if (!text) return null;
    const [x, y, w, h] = text.split(' ').map(Number);
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    const k = canvas.width / canvas.clientWidth;
    return { x: box.left + x / k, y: box.top + y / k, w: w / k, h: h / k };
  }, path);
}

async function touch(type, point) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: point ? [{ x: point.x, y: point.y, id: 1 }] : [] });
  await frames(1);
}

async function tap(path) {
  const point = await uiPointOf(page, path);
  assert.ok(point, `${path} is not on the screen (showing: ${JSON.stringify(await status())})`);
  await touch('touchStart', point);
  await frames(1);
  await touch('touchEnd', null);
  await frames(2);
}

// A finger put down at `from`, moved to `to` in steps, lifted.
async function drag(from, to) {
  await touch('touchStart', from);
  for (let i = 1; i <= 10; ++i) await touch('touchMove', { x: from.x + ((to.x - from.x) * i) / 10, y: from.y + ((to.y - from.y) * i) / 10 });
  await touch('touchEnd', null);
  await frames(2);
}

// The editor's view spans the band's width (6.67 world units) and 0.45 units either side; its
// bottom edge is at the world height `scroll` (at first the band's bottom, -1.5, less 0.5).
const kViewWidth = 2 * (10 / 3 + 0.45);
function worldToPage(view, scroll, x, y) {
  const s = view.w / kViewWidth;
  return { x: view.x + view.w / 2 + x * s, y: view.y + view.h - (y - scroll) * s };
}

before(async () => {
  if (missing) return;
  ({ server, browser, context, page } = await startPhone(consoleLines, pageErrors));
  await page.goto(`${server.url}${kPage}?dt=${kDt}&edit`);
  await page.waitForFunction(kReadyOrExited, null, { timeout: kLimitMs, polling: 100 });
  assert.equal(await page.evaluate(() => window.innerline.ready), true, `the game did not start; console:\n${consoleLines.join('\n')}`);
  cdp = await context.newCDPSession(page);
});

after(async () => {
  await browser?.close();
  await server?.close();
});

test('a level built by touch is test-played, proved, shared, and its link is won elsewhere', { skip: missing, timeout: 1_800_000 }, async () => {
  // Consent first; then the editor opens by itself (?edit) on a new level: two walls, a goal.
  await waitUntil('the privacy notice', async () => (await status()).screen === 'PrivacyNotice');
  await frames(30);
  for (const toggle of ['AgreeToggle', 'AgeToggle', 'DataToggle']) await tap(`Canvas/PrivacyNotice/Panel/${toggle}`);
  await tap('Canvas/PrivacyNotice/Panel/ContinueButton');
  await waitUntil('the editor', async () => (await status()).screen === 'Editor');
  await frames(10);
  const view = await uiRect('Canvas/Editor/Panel/View');
  assert.ok(view && view.w > 0 && view.h > 0, 'the editor shows its view');
  const visible = view.h / (view.w / kViewWidth);
  // The view's bottom: the band's bottom less 0.5, or lower on a view taller than the band.
  const start = Math.max(-2.5, Math.min(-2, 13 - visible));

  // A third wall: added in the middle of the view (snapped to the grid), two units tall, then
  // dragged by a finger down and left, off the ball's way.
  await tap('Canvas/Editor/Panel/Tools/AddWall');
  const added = Math.round((start + visible / 2) / 0.25) * 0.25;
  await drag(worldToPage(view, start, 0, added + 1), worldToPage(view, start, -2.5, 0));
  assert.match(await uiText('Canvas/Editor/Panel/Status'), /Wall added/);

  // Up the band by dragging empty ground, then the goal half a unit to the left.
  await drag(worldToPage(view, start, 2.5, 5), worldToPage(view, start, 2.5, 2));
  const scroll = Math.max(-2.5, Math.min(start + 3, 13 - visible));
  await drag(worldToPage(view, scroll, 0.5, 9), worldToPage(view, scroll, 0, 9));

  // Test-play: the ball runs with nobody pressing and is lost; the editor comes back as it was.
  await tap('Canvas/Editor/Panel/TopBar/Play');
  await waitUntil('the test-play', async () => (await uiPointOf(page, 'Canvas/Editor/PlayBar/EditBack')) !== null);
  await waitUntil('the return to the editor', async () => (await uiPointOf(page, 'Canvas/Editor/Panel/TopBar/Prove')) !== null);
  assert.match(await uiText('Canvas/Editor/Panel/Status'), /The ball was lost|You reached the goal/);

  // Not yet proven: nothing to share.
  await tap('Canvas/Editor/Panel/TopBar/Share');
  assert.match(await uiText('Canvas/Editor/Panel/Status'), /Only a proven level can be shared/);

  // The proof runs a slice per frame while the page keeps drawing.
  await tap('Canvas/Editor/Panel/TopBar/Prove');
  const proofFrom = await frame();
  await waitUntilIn('the proof', async () => /^(Winnable|No route|The level cannot)/.test(await uiText('Canvas/Editor/Panel/Status')), kProofLimitMs, consoleLines, { tail: 40, pollMs: 200 });
  const verdict = await uiText('Canvas/Editor/Panel/Status');
  assert.match(verdict, /^Winnable: 2 jumps, narrowest window \d+ frames/, verdict);
  assert.ok((await frame()) - proofFrom > 10, 'the page kept drawing frames while the proof ran');

  await tap('Canvas/Editor/Panel/TopBar/Share');
  assert.match(await uiText('Canvas/Editor/Panel/Status'), /^Link (copied|ready)/);
  const link = await page.evaluate(() => window.innerline.copied);
  assert.match(link, /^innerline\.html#level=[A-Za-z0-9_-]+$/);

  // What the link carries: the level with its three walls and the goal where it was dragged,
  // and the proof's schedule.
  const bytes = Buffer.from(link.slice(link.indexOf('=') + 1), 'base64url');
  assert.equal(bytes[0], 1);
  const [levelText, schedule] = inflateSync(bytes.subarray(1)).toString('utf8').split('\n');
  assert.match(schedule, /^\d+(,\d+)+$/);
  const level = JSON.parse(levelText);
  const walls = level.objects.find((o) => o.name === 'Walls').children;
  assert.deepEqual(walls.map((w) => w.position), [[1.5, 0, 0], [-1.5, 3.5, 0], [-2.5, -1, 0]]);
  assert.deepEqual(level.objects.find((o) => o.name === 'Goal').position, [0, 9, 0]);

  // A friend's browser: a fresh context opens the link, replays its schedule before it shows
  // the level proven, and the same schedule wins it.
  const friend = await browser.newContext(kPhone);
  try {
    const other = await friend.newPage();
    const lines = [];
    other.on('console', (message) => lines.push(`${message.type()}: ${message.text()}`));
    other.on('pageerror', (error) => pageErrors.push(String(error)));
    await other.goto(`${server.url}${kPage}?dt=${kDt}&hold=${schedule}#${link.slice(link.indexOf('level='))}`);
    await other.waitForFunction(kReadyOrExited, null, { timeout: kLimitMs, polling: 100 });
    const shared = await other.evaluate(() => window.innerlineSharedLevel);
    assert.equal(shared?.proven, true, lines.join('\n'));
    await waitUntilIn('the shared level won', () => eventsIn(lines).some((e) => e.event === 'level_complete'), kLimitMs, lines);
    assert.equal(await other.isVisible('#edit-copy'), true);
  } finally {
    await friend.close();
  }
  assert.deepEqual(pageErrors, []);
});
