// Browser test of the WebAssembly build: serves the built page from 127.0.0.1 and plays levels
// in headless Chromium on a portrait touch phone with touch alone: one finger held from the
// first frames until the level is decided, compared with the same run of the desktop program
// (Space held from the frame the finger came down in).
// Then the picture, and the stored progress across a reload.
//
//   cmake --preset web && cmake --build --preset web
//   cd tests/web && npm ci && npm test
//
// Environment (all optional):
//   INNERLINE_WEB_DIR         folder to serve (default: build/web/src/app)
//   INNERLINE_WEB_PAGE        page in it (default: innerline.html)
//   INNERLINE_WEB_SCREENSHOT  where to write the screenshot (default: build/web/screenshot.png)
//   INNERLINE_DESKTOP         desktop program to compare with (default: the newest of
//                             build/debug, build/asan and build/release, so a stale build is
//                             never compared with the page's; the comparison is skipped when
//                             there is none)
//   CHROMIUM                  browser executable (default: /usr/bin/chromium)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';

import { kPhone } from './lib/browser.mjs';
import { eventsIn, kDir, kDt, kPage, kReadyOrExited, kRepo, startPhone, waitUntil as waitUntilIn } from './lib/game_page.mjs';
import { imageStats, isBlank } from './lib/image.mjs';

const kDesktop =
  process.env.INNERLINE_DESKTOP ??
  ['debug', 'asan', 'release']
    .map((preset) => join(kRepo, `build/${preset}/src/app/innerline`))
    .filter((p) => existsSync(p))
    .sort((a, b) => statSync(b).mtimeMs - statSync(a).mtimeMs)[0];
// A sanitizer build reports the leaks of its exit on the standard error; they are not the run's.
const kDesktopEnv = { ...process.env, ASAN_OPTIONS: `${process.env.ASAN_OPTIONS ? process.env.ASAN_OPTIONS + ':' : ''}detect_leaks=0` };
const kScreenshot = resolve(process.env.INNERLINE_WEB_SCREENSHOT ?? join(kRepo, 'build/web/screenshot.png'));
// Hang guards for software WebGL on a busy machine, not performance checks: loading, and a
// level played with the finger held (a few seconds of game time at any frame rate).
const kLoadLimitMs = 120_000;
const kPlayLimitMs = 120_000;

// The level scenes come from the packaged assets/build.json (index 0 is the persistent scene),
// read from the page's .data package at the place its loader (.js) names; without a level 1
// the page has nothing to play and these tests are skipped.
function missingReason() {
  if (!existsSync(join(kDir, kPage))) return `no ${join(kDir, kPage)}: build the web preset first`;
  const loader = readFileSync(join(kDir, kPage.replace(/\.html$/, '.js')), 'utf8');
  const entry = loader.match(/"filename":\s*"\/assets\/build\.json",\s*"start":\s*(\d+),\s*"end":\s*(\d+)/);
  if (!entry) return 'the build has no scenes yet (no assets/build.json in the page data)';
  const data = readFileSync(join(kDir, kPage.replace(/\.html$/, '.data')));
  const scenes = JSON.parse(data.subarray(Number(entry[1]), Number(entry[2])).toString('utf8')).scenes ?? [];
  kLevels.push(...scenes.slice(1, 3).map((_, i) => i + 1));
  if (kLevels.length === 0) return 'the build lists no level 1 (assets/build.json)';
  return false;
}
// Levels 1 and 2 when the build has them: the scenes after the persistent one.
const kLevels = [];
const missing = missingReason();

let server;
let browser;
let context;
let page;
const consoleLines = [];
const pageErrors = [];

// Every analytics event the page printed so far.
const events = () => eventsIn(consoleLines);
const waitUntil = (what, condition, limitMs) => waitUntilIn(what, condition, limitMs, consoleLines);

async function openPage(level, dt = kDt) {
  await page.goto(`${server.url}${kPage}?level=${level}&dt=${dt}`);
  await page.waitForFunction(kReadyOrExited, null, { timeout: kLoadLimitMs, polling: 100 }).catch((error) => {
    throw new Error(`page never became ready; console:\n${consoleLines.join('\n')}\n${error.message}`);
  });
  const state = await page.evaluate(() => ({ ready: window.innerline.ready, exitCode: window.innerline.exitCode }));
  assert.equal(state.ready, true, `the game exited with ${state.exitCode} before its first frame; console:\n${consoleLines.join('\n')}`);
}

// The jump record of a level_fail or level_complete event: a jump-off position, then for each
// landing the wall's id and position followed by the next jump-off's position, and so on.
// Returns [{jumpOff}, {wall, landing}, {jumpOff}, ...].
function parseJumps(text) {
  const numbers = text === '' ? [] : text.split(',').map(Number);
  const entries = [];
  for (let i = 0; i < numbers.length; ) {
    if (entries.length % 2 === 0) {
      entries.push({ jumpOff: numbers[i] });
      i += 1;
    } else {
      entries.push({ wall: numbers[i], landing: numbers[i + 1] });
      i += 2;
    }
  }
  return entries;
}

before(async () => {
  if (missing) return;
  ({ server, browser, context, page } = await startPhone(consoleLines, pageErrors));
  await openPage(1);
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
  // SDL's high-density window: the drawing buffer is the CSS size times the pixel ratio.
  assert.equal(canvas.width, kPhone.viewport.width * kPhone.deviceScaleFactor);
  assert.equal(canvas.height, kPhone.viewport.height * kPhone.deviceScaleFactor);
  assert.ok(await page.evaluate(() => typeof WebGL2RenderingContext === 'function'));

  // Turned to landscape the page shows a portrait column; SDL sizes the buffer to match.
  const bufferIs = (w, h) => page.waitForFunction(([w, h]) => {
    const element = document.getElementById('canvas');
    return element.width === w && element.height === h;
  }, [w, h], { timeout: kLoadLimitMs, polling: 50 });
  await page.setViewportSize({ width: 844, height: 390 });
  await bufferIs(584, 780);
  await page.setViewportSize(kPhone.viewport);
  await bufferIs(780, 1688);
  const frame = await page.evaluate(() => window.innerline.frame);
  await page.waitForFunction((f) => window.innerline.frame > f + 2, frame, { timeout: kLoadLimitMs, polling: 50 });
});

// The desktop's headless run of `level` with Space held from frame `from` on: its outcome event.
function desktopOutcome(level, from) {
  const out = execFileSync(kDesktop, ['--headless', '--level', String(level), '--dt', kDt, '--hold', `${from}-1000000`, '--events', '-'], { encoding: 'utf8', timeout: kPlayLimitMs, env: kDesktopEnv });
  const line = out.split('\n').find((l) => /"event":"level_(fail|complete)"/.test(l));
  assert.ok(line, `the desktop run of level ${level} reported no outcome:\n${out}`);
  return JSON.parse(line);
}

test('a finger held on the screen plays each level to its end as on the desktop, jumping from every wall it lands on', { skip: missing }, async (t) => {
  let landings = 0;
  for (const level of kLevels) {
    // A fresh start, so the finger is down before the ball can first take off.
    await openPage(level);
    const seen = events().length;
    // Touch alone, through the browser's own touch events (CDP), one finger held across
    // frames: a tap from page.touchscreen lasts less than a frame.
    const cdp = await context.newCDPSession(page);
    const point = { x: kPhone.viewport.width / 2, y: kPhone.viewport.height * 0.7, id: 1 };
    // The first frame that sees the finger follows the frames counted before and after.
    const framesBefore = await page.evaluate(() => window.innerline.frame);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    const framesAfter = await page.evaluate(() => window.innerline.frame);
    const ended = () => events().slice(seen).find((e) => e.event === 'level_fail' || e.event === 'level_complete');
    try {
      await waitUntil(`level ${level}: a level_fail or level_complete event`, () => ended() !== undefined, kPlayLimitMs);
    } finally {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await cdp.detach();
    }

    const outcome = ended();
    assert.equal(outcome.data.level_index, level - 1, `level ${level} reports its index`);
    const jumps = parseJumps(outcome.data.jumps);
    assert.ok(jumps.length >= 1, `level ${level}: the held finger made the ball take off: ${JSON.stringify(outcome)}`);
    // While the finger stays down the ball leaves each wall it lands on: every landing is
    // followed by a jump-off, so the record ends with one (the ball met its end in flight).
    jumps.forEach((entry, i) => {
      if (entry.wall === undefined) return;
      landings += 1;
      assert.ok(jumps[i + 1]?.jumpOff !== undefined, `level ${level}: landing on wall ${entry.wall} was not followed by a jump: ${outcome.data.jumps}`);
    });
    if (kDesktop) {
      // The same run on the desktop: Space held from the frame the finger came down in.
      const candidates = [];
      for (let from = framesBefore + 1; from <= framesAfter + 1; ++from) candidates.push(desktopOutcome(level, from));
      assert.ok(candidates.some((c) => JSON.stringify(c) === JSON.stringify(outcome)),
        `level ${level}: the page's run (finger down in frame ${framesBefore + 1}..${framesAfter + 1}) differs from ${kDesktop}'s:\npage:    ${JSON.stringify(outcome)}\ndesktop: ${candidates.map((c) => JSON.stringify(c)).join('\n         ')}`);
    } else {
      t.diagnostic('no desktop build to compare with (build the debug preset)');
    }

    if (level === 1) {
      const png = await page.screenshot();
      await mkdir(dirname(kScreenshot), { recursive: true });
      await writeFile(kScreenshot, png);
      const stats = await imageStats(browser, png);
      assert.ok(!isBlank(stats), `screenshot ${kScreenshot} is one colour: ${JSON.stringify(stats)}`);
    }
  }
  // The levels are built so that a ball flying on lands somewhere; without a landing the
  // re-jump would go unchecked.
  assert.ok(landings >= 1, `no level played (${kLevels.join(', ')}) had the ball land on a wall`);
});

// Level 1 on a page whose frames last `dt`, driven frame by frame: the frames held, one finger
// put down before display frame `downBefore` and held until the level is decided. Returns the
// outcome event.
async function heldFingerRun(dt, downBefore) {
  await openPage(1, dt);
  await page.evaluate(() => window.innerline.pause());
  const frame = () => page.evaluate(() => window.innerline.frame);
  const start = await frame();
  assert.ok(start < downBefore, `the page ran ${start} frames before it was held`);
  await page.evaluate((n) => window.innerline.step(n), downBefore - 1 - start);
  await waitUntil(`frame ${downBefore - 1}`, async () => (await frame()) === downBefore - 1, kPlayLimitMs);
  const seen = events().length;
  const cdp = await context.newCDPSession(page);
  const point = { x: kPhone.viewport.width / 2, y: kPhone.viewport.height * 0.7, id: 1 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  const ended = () => events().slice(seen).find((e) => e.event === 'level_fail' || e.event === 'level_complete');
  try {
    await page.evaluate(() => window.innerline.step(1_000_000));
    await waitUntil(`${dt} s frames: a level_fail or level_complete event`, () => ended() !== undefined, kPlayLimitMs);
  } finally {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
    await page.evaluate(() => window.innerline.resume());
  }
  return ended();
}

test('a finger held on a 120 Hz page plays level 1 as at 60 Hz', { skip: missing }, async (t) => {
  // The game steps by 1/60 s at any frame rate: at 120 Hz a step runs in every second frame,
  // so a finger down before frame 2f is seen by the step of 60 Hz frame f.
  const f = 120;  // two seconds in: the ball runs its start wall
  const at60 = await heldFingerRun(kDt, f);
  const at120 = await heldFingerRun('0.008333', 2 * f - 1);
  assert.deepEqual(at120, at60, 'the same outcome and jumps at 120 Hz as at 60 Hz');
  assert.ok(parseJumps(at60.data.jumps).length >= 2, `the held finger made the ball jump and land: ${JSON.stringify(at60)}`);
  if (kDesktop) assert.deepEqual(at60, desktopOutcome(1, f), 'and as the desktop at 60 Hz');
  else t.diagnostic('no desktop build to compare with (build the debug preset)');
});

test('progress saved by the game is there after a reload', { skip: missing }, async () => {
  // A level played on its own saves nothing; the game manager's win path does, through
  // PlayerState::CompleteLevel, which this hook calls: the store writes /data/store.json and
  // asks for the copy to IndexedDB.
  assert.equal(await page.evaluate(() => Module._innerline_debug_complete_level(2)), 0);
  await page.waitForFunction(() => !Module.innerlineStorageBusy(), null, { timeout: kLoadLimitMs, polling: 50 });
  const saved = JSON.parse(await page.evaluate(() => window.innerline.storeText()));
  assert.equal(saved.ints.LevelProgress, 2, 'the store file holds the progress');

  await openPage(1);
  const after = await page.evaluate(() => ({ progress: Module._innerline_debug_level_progress(), store: window.innerline.storeText() }));
  assert.equal(after.progress, 2, `the game read the stored progress back; store: ${after.store}`);
  assert.equal(JSON.parse(after.store).ints.LevelProgress, 2);
});

test('a save made while the copy to IndexedDB runs gets a copy of its own after it', { skip: missing }, async () => {
  // IDBFS allows one sync at a time. With FS.syncfs held open, the page's sync must start one
  // copy, queue the next and start it only when the first has finished.
  const steps = await page.evaluate(async () => {
    const real = FS.syncfs;
    const pending = [];
    FS.syncfs = (populate, done) => pending.push(done);
    const log = [];
    const finished = [];
    try {
      Module.innerlineSyncStorage(() => finished.push('first'));
      Module.innerlineSyncStorage(() => finished.push('second'));
      log.push({ started: pending.length, busy: Module.innerlineStorageBusy() });
      pending.shift()(null);
      log.push({ started: pending.length, finished: [...finished], busy: Module.innerlineStorageBusy() });
      pending.shift()(null);
      log.push({ started: pending.length, finished: [...finished], busy: Module.innerlineStorageBusy() });
    } finally {
      FS.syncfs = real;
    }
    return log;
  });
  assert.deepEqual(steps, [
    { started: 1, busy: true },
    { started: 1, finished: ['first'], busy: true },
    { started: 0, finished: ['first', 'second'], busy: false },
  ]);
});

test('the page runs without errors', { skip: missing }, () => {
  assert.deepEqual(pageErrors, [], `uncaught errors; console:\n${consoleLines.join('\n')}`);
  const failures = consoleLines.filter((line) => line.startsWith('error:') || line.includes('innerline: aborted') || line.includes('innerline: uncaught'));
  assert.deepEqual(failures, []);
});
