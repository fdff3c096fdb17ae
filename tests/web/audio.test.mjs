// Browser test of the game's sound on the Web Audio API: the audio context waits for a gesture
// the browser accepts (a finger lifting, not going down), then runs and its clock advances;
// sounds are buffer sources started on the context's own clock, the ball's take-off sound at
// once, the music's loop right where the intro ends. Every start() of the page's buffer sources
// is recorded by an init script.
//
//   cmake --preset web && cmake --build --preset web
//   cd tests/web && npm ci && npm test
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { kPhone, launchChromium } from './lib/browser.mjs';
import { serveFolder } from './lib/server.mjs';

const kRepo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const kDir = resolve(process.env.INNERLINE_WEB_DIR ?? join(kRepo, 'build/web/src/app'));
const kPage = process.env.INNERLINE_WEB_PAGE ?? 'innerline.html';
const kDt = '0.016666668';
const kLimitMs = 120_000;
const kReadyOrExited = 'window.innerline !== undefined && (window.innerline.ready === true || window.innerline.exitCode !== undefined)';

// The shipped clips' lengths in frames, from the WAV-free truth of the build: the ogg files'
// last granule positions are what the game decodes (tests/platform checks that).
const kSounds = join(kRepo, 'assets/sounds');
const missing = !existsSync(join(kDir, kPage)) ? `no ${join(kDir, kPage)}: build the web preset first`
  : !existsSync(join(kSounds, 'bank.json')) ? 'the build has no sound bank' : false;

// The persistent scene in the page's data: the intro plays only when a game manager runs it.
function packagedFile(name) {
  const loader = readFileSync(join(kDir, kPage.replace(/\.html$/, '.js')), 'utf8');
  const entry = loader.match(new RegExp(`"filename":\\s*"/assets/${name.replace(/[./]/g, '\\$&')}",\\s*"start":\\s*(\\d+),\\s*"end":\\s*(\\d+)`));
  if (!entry) return '';
  const data = readFileSync(join(kDir, kPage.replace(/\.html$/, '.data')));
  return data.subarray(Number(entry[1]), Number(entry[2])).toString('utf8');
}
const hasGameManager = !missing && packagedFile('scenes/persistent.json').includes('"GameManager"');

let server;
let browser;
const consoleLines = [];
const pageErrors = [];

// A phone page with every buffer source's start() recorded as
// {when, now, state, length, rate, duration, loop}.
//
// The headless Chromium here lets an audio context run without any gesture (whatever its
// --autoplay-policy), so the page's context is held to the rule phones apply: it starts
// suspended, and resume() succeeds only while the page has the browser's own transient user
// activation (navigator.userActivation.isActive), which a lifted finger or a key press gives and
// a finger going down does not.
async function openPage(query) {
  const context = await browser.newContext(kPhone);
  await context.addInitScript(() => {
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(options) {
        super(options);
        Real.prototype.suspend.call(this);
      }
      resume() {
        if (!navigator.userActivation.isActive) return Promise.reject(new DOMException('no user activation', 'NotAllowedError'));
        return super.resume();
      }
    };
    window.__innerlineStarts = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (when = 0, ...rest) {
      const b = this.buffer;
      window.__innerlineStarts.push({ when, now: this.context.currentTime, state: this.context.state,
        length: b ? b.length : 0, rate: b ? b.sampleRate : 0, duration: b ? b.duration : 0, loop: this.loop });
      return start.call(this, when, ...rest);
    };
  });
  const page = await context.newPage();
  page.on('console', (message) => consoleLines.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  await page.goto(`${server.url}${kPage}?${query}`);
  await page.waitForFunction(kReadyOrExited, null, { timeout: kLimitMs, polling: 100 });
  assert.equal(await page.evaluate(() => window.innerline.ready), true, `the game did not start; console:\n${consoleLines.join('\n')}`);
  return { context, page, cdp: await context.newCDPSession(page) };
}

const audioState = (page) => page.evaluate(() => ({ state: Module.innerlineAudio.state(), time: Module.innerlineAudio.time() }));
const starts = (page) => page.evaluate(() => window.__innerlineStarts);
const framesPass = (page, n) => page.evaluate((count) => new Promise((done) => {
  const target = window.innerline.frame + count;
  (function wait() { if (window.innerline.frame >= target) done(); else requestAnimationFrame(wait); })();
}), n);
const centre = { x: kPhone.viewport.width / 2, y: kPhone.viewport.height * 0.7, id: 1 };

before(async () => {
  if (missing) return;
  server = await serveFolder(kDir);
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

test('the audio starts when a finger lifts, its clock then runs, and a take-off sounds at once', { skip: missing }, async () => {
  const { context, page, cdp } = await openPage(`level=1&dt=${kDt}`);
  try {
    // Before any gesture: the context waits with its clock at 0; the level's loop is already
    // started on that clock and will sound from the moment audio runs.
    await framesPass(page, 10);
    let audio = await audioState(page);
    assert.equal(audio.state, 'suspended');
    assert.equal(audio.time, 0);
    const loop = (await starts(page)).find((s) => s.loop);
    assert.ok(loop, `the loop was not started: ${JSON.stringify(await starts(page))}`);
    assert.ok(loop.duration >= 45 && loop.duration <= 90, `a loop of ${loop.duration} s`);

    // A finger going down is no gesture the browser accepts: still waiting.
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [centre] });
    await framesPass(page, 5);
    assert.equal((await audioState(page)).state, 'suspended');
    // Lifting it is: the context runs and its clock advances.
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.waitForFunction(() => Module.innerlineAudio.state() === 'running', null, { timeout: kLimitMs, polling: 20 });
    const t1 = (await audioState(page)).time;
    await framesPass(page, 10);
    audio = await audioState(page);
    assert.ok(audio.time > t1, `the audio clock stands at ${audio.time}`);

    // Held now, the finger makes the ball take off; its sound starts at once on the running
    // clock: start(0) or a time already reached, never a time ahead.
    const before = (await starts(page)).length;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [centre] });
    const bounceLength = 7680;  // sfx/bounce.ogg: 0.16 s at 48 kHz
    await page.waitForFunction(([n, len]) => window.__innerlineStarts.slice(n).some((s) => s.length === len), [before, bounceLength], { timeout: kLimitMs, polling: 20 });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const bounce = (await starts(page)).slice(before).find((s) => s.length === bounceLength);
    assert.equal(bounce.state, 'running');
    assert.ok(bounce.when <= bounce.now, `the bounce was started for ${bounce.when}, the clock read ${bounce.now}`);
  } finally {
    await context.close();
  }
});

test('a key press starts the audio too, and the audio resumes after the page was hidden', { skip: missing }, async () => {
  const { context, page, cdp } = await openPage(`level=1&dt=${kDt}`);
  try {
    await framesPass(page, 5);
    assert.equal((await audioState(page)).state, 'suspended');
    await page.keyboard.press('Shift');
    await page.waitForFunction(() => Module.innerlineAudio.state() === 'running', null, { timeout: kLimitMs, polling: 20 });
    // A phone suspends the context while the page is away; the next gesture brings it back.
    await page.evaluate(() => Module.innerlineAudio.context.suspend());
    await page.waitForFunction(() => Module.innerlineAudio.state() === 'suspended', null, { timeout: kLimitMs, polling: 20 });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [centre] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.waitForFunction(() => Module.innerlineAudio.state() === 'running', null, { timeout: kLimitMs, polling: 20 });
  } finally {
    await context.close();
  }
});

test('with the game manager the loop is scheduled where the intro ends', { skip: missing || (!hasGameManager && 'the build has no game manager to play the intro') }, async () => {
  const { context, page, cdp } = await openPage(`dt=${kDt}`);
  try {
    await page.waitForFunction(() => window.__innerlineStarts.some((s) => s.loop), null, { timeout: kLimitMs, polling: 20 });
    const all = await starts(page);
    const loop = all.find((s) => s.loop);
    const intro = all.find((s) => !s.loop && s.duration >= 4 && s.duration <= 8);
    assert.ok(intro, `no intro among ${JSON.stringify(all)}`);
    // Scheduled before any gesture, on the waiting clock: 0.2 s after the routine's time.
    assert.ok(intro.when >= intro.now + 0.19 && intro.when <= intro.now + 0.21, JSON.stringify(intro));
    assert.equal(loop.when, intro.when + intro.length / intro.rate);
    assert.equal(loop.when, intro.when + intro.duration);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [centre] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.waitForFunction(() => Module.innerlineAudio.state() === 'running', null, { timeout: kLimitMs, polling: 20 });
  } finally {
    await context.close();
  }
});

test('the pages ran without errors before and after the audio started', { skip: missing }, () => {
  assert.deepEqual(pageErrors, [], `uncaught errors; console:\n${consoleLines.join('\n')}`);
  const failures = consoleLines.filter((line) => line.startsWith('error:') || line.includes('innerline: aborted') || line.includes('innerline: uncaught'));
  assert.deepEqual(failures, []);
});
