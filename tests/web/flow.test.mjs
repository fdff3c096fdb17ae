// Browser test of the whole game by touch on a phone-sized page: the privacy notice's consent,
// the main menu, play with the tutorial notice, a death and the game-over screen, Retry, a win
// and the level-completed screen, Continue into level 2; then a reload keeps the progress and
// the consent. Every press is a finger going down on a screen's button (Chromium's own touch
// events, through CDP), located by the button's name in the page's UI.
//
//   cmake --preset web && cmake --build --preset web
//   cd tests/web && npm ci && npm test
//
// Environment: INNERLINE_WEB_DIR, INNERLINE_WEB_PAGE, CHROMIUM as in page.test.mjs.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';

import { mkdir, writeFile } from 'node:fs/promises';

import { kPhone } from './lib/browser.mjs';
import { eventsIn, kDir, kDt, kPage, kReadyOrExited, kRepo, startPhone, uiPointOf, waitUntil as waitUntilIn } from './lib/game_page.mjs';
import { imageStats, isBlank } from './lib/image.mjs';

// Hang guards for software WebGL on a busy machine, not performance checks.
const kLimitMs = 180_000;
// The main menu as the phone shows it after the reload.
const kMenuShot = resolve(process.env.INNERLINE_WEB_MENU_SCREENSHOT ?? join(kRepo, 'build/web/menu.png'));

// Level 1's winning schedule for a run of that level on its own: the shipped replays when the
// build has them, else the recorded command-line run.
function levelOneHolds() {
  const replays = join(kRepo, 'assets/levels/replays.json');
  if (existsSync(replays)) {
    const holds = JSON.parse(readFileSync(replays, 'utf8'))['1'];
    if (typeof holds === 'string') return holds;
  }
  const line = readFileSync(join(kRepo, 'tests/runs/cases.txt'), 'utf8').split('\n').find((l) => l.startsWith('level1-win:'));
  return line?.match(/--hold (\S+)/)?.[1];
}

// "127,187,300-310" -> a function telling whether a frame is held.
function parseHolds(text) {
  const ranges = text.split(',').map((part) => {
    const [a, b] = part.split('-').map(Number);
    return [a, b ?? a];
  });
  return { held: (f) => ranges.some(([a, b]) => f >= a && f <= b), last: Math.max(...ranges.map(([, b]) => b)) };
}

const missing = !existsSync(join(kDir, kPage)) ? `no ${join(kDir, kPage)}: build the web preset first` : false;

let server;
let browser;
let context;
let page;
let cdp;
const consoleLines = [];
const pageErrors = [];

const events = () => eventsIn(consoleLines);
const waitUntil = (what, condition, limitMs = kLimitMs) => waitUntilIn(what, condition, limitMs, consoleLines, { tail: 40, pollMs: 30 });

const status = () => page.evaluate(() => window.innerline.status());
const frame = () => page.evaluate(() => window.innerline.frame);

async function openGame() {
  await page.goto(`${server.url}${kPage}?dt=${kDt}`);
  await page.waitForFunction(kReadyOrExited, null, { timeout: kLimitMs, polling: 100 });
  assert.equal(await page.evaluate(() => window.innerline.ready), true, `the game did not start; console:\n${consoleLines.join('\n')}`);
  cdp = await context.newCDPSession(page);
}

// Runs until `frames` more game frames have been drawn.
async function frames(n) {
  const from = await frame();
  await waitUntil(`${n} frames`, async () => (await frame()) >= from + n);
}

const pointOf = (path) => uiPointOf(page, path);

async function touch(type, point) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x: point.x, y: point.y, id: 1 }] });
}

// A finger down on the named button, lifted a few frames later.
async function tap(path) {
  const point = await pointOf(path);
  assert.ok(point, `${path} is not on the screen (showing: ${JSON.stringify(await status())})`);
  await touch('touchStart', point);
  await frames(2);
  await touch('touchEnd', point);
  await frames(2);
}

// Waits for `name` to be the screen showing (null: play), then for its show animation.
async function showing(name) {
  await waitUntil(`the screen ${name}`, async () => (await status()).screen === name);
  await frames(30);
}

// With the frames held, runs exactly one frame after the page has the current touches.
async function stepOne() {
  const from = await frame();
  await page.evaluate(() => window.innerline.step(1));
  await waitUntil('one held frame', async () => (await frame()) === from + 1, 30_000);
}

before(async () => {
  if (missing) return;
  ({ server, browser, context, page } = await startPhone(consoleLines, pageErrors));
  await openGame();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

test('the whole game by touch: consent, menu, tutorial, a death, Retry, a win, Continue', { skip: missing }, async () => {
  // First launch: the privacy notice, level 1 loading behind it.
  await showing('PrivacyNotice');
  assert.deepEqual(events().map((e) => e.data.screen_name), ['privacy_policy']);
  await tap('Canvas/PrivacyNotice/Panel/ContinueButton');
  assert.equal((await status()).screen, 'PrivacyNotice', 'Continue without the consents does nothing');
  for (const toggle of ['AgreeToggle', 'AgeToggle', 'DataToggle']) await tap(`Canvas/PrivacyNotice/Panel/${toggle}`);
  await tap('Canvas/PrivacyNotice/Panel/ContinueButton');
  await showing('MainMenu');
  assert.equal(events().at(-1).data.screen_name, 'main');

  // Play: the tutorial first, then a death with no finger on the screen.
  await tap('Canvas/MainMenu/Bottom/PlayButton');
  await showing('TutorialNotice');
  await tap('Canvas/TutorialNotice/Panel/ContinueButton');
  await waitUntil('a death', async () => events().some((e) => e.event === 'level_fail'));
  await showing('GameOver');

  // Retry: the tutorial again, as no level has been completed.
  await tap('Canvas/GameOver/Panel/RetryButton');
  await showing('TutorialNotice');

  // A win: the tutorial's Continue and then level 1's winning schedule, frame by frame, the
  // finger held on the play field in the schedule's frames.
  const schedule = parseHolds(levelOneHolds());
  const go = await pointOf('Canvas/TutorialNotice/Panel/ContinueButton');
  assert.ok(go);
  await page.evaluate(() => window.innerline.pause());
  await touch('touchStart', go);
  await stepOne();
  await touch('touchEnd', go);
  await stepOne();  // the click: the ball is made in this frame
  const field = { x: kPhone.viewport.width / 2, y: kPhone.viewport.height * 0.6 };
  let down = false;
  // The ball made in that frame runs two frames ahead of a level run's (see the whole-game
  // test of the desktop build): the next frame plays the level run's frame 3.
  for (let f = 3; f <= schedule.last + 1; ++f) {
    const held = schedule.held(f);
    if (held !== down) await touch(held ? 'touchStart' : 'touchEnd', field);
    down = held;
    await stepOne();
  }
  if (down) await touch('touchEnd', field);
  await page.evaluate(() => window.innerline.resume());
  await waitUntil('the win', async () => events().some((e) => e.event === 'level_complete'));
  const win = events().find((e) => e.event === 'level_complete');
  assert.equal(win.data.level_index, 0);
  await showing('LevelCompleted');
  await page.waitForFunction(() => !Module.innerlineStorageBusy(), null, { timeout: kLimitMs, polling: 50 });
  assert.equal(JSON.parse(await page.evaluate(() => window.innerline.storeText())).ints.LevelProgress, 1);

  // Continue: level 2 starts at once, no tutorial.
  await tap('Canvas/LevelCompleted/Panel/ContinueButton');
  await showing(null);
  assert.equal(events().filter((e) => e.event === 'ad_video').length, 0, 'no advert on Retry or Continue');
});

test('a reload keeps the progress and the consent', { skip: missing }, async () => {
  await openGame();
  const seen = consoleLines.length;
  await showing('MainMenu');
  const png = await page.screenshot();
  await mkdir(dirname(kMenuShot), { recursive: true });
  await writeFile(kMenuShot, png);
  assert.ok(!isBlank(await imageStats(browser, png)), `the menu (${kMenuShot}) is one colour`);
  const store = JSON.parse(await page.evaluate(() => window.innerline.storeText()));
  assert.equal(store.ints.LevelProgress, 1);
  assert.equal(store.ints.PrivacyPolicyAccepted, 1);
  assert.match(store.strings.PrivacyPolicyConsent_V0, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
  // The menu offers level 2: play it and let the ball fall.
  await tap('Canvas/MainMenu/Bottom/PlayButton');
  await waitUntil('a death', async () => consoleLines.slice(seen).some((l) => l.includes('"level_fail"')));
  const fail = consoleLines.slice(seen).filter((l) => l.includes('"level_fail"')).map((l) => JSON.parse(l.slice(l.indexOf('{'))));
  assert.equal(fail[0].data.level_index, 1);
});

test('the game page runs without errors', { skip: missing }, () => {
  assert.deepEqual(pageErrors, []);
  assert.deepEqual(consoleLines.filter((l) => l.startsWith('error')), []);
});
