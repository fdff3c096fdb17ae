// Browser test of the phone's back gesture (the browser's back, as a phone's back gesture or
// key goes): where something in the game takes the back key (a screen's Menu button, the house
// advert) it is the game's Escape and the page stays, ready for the next gesture; where the
// game's back key moves an app to the background (the menu alone) it leaves the page for the
// one the player came from. Same settings as flow.test.mjs.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { eventsIn, kDir, kDt, kPage, kReadyOrExited, startPhone, uiPointOf, waitUntil as waitUntilIn } from './lib/game_page.mjs';

// Hang guards for software WebGL on a busy machine, not performance checks.
const kLimitMs = 180_000;
const missing = !existsSync(join(kDir, kPage)) ? `no ${join(kDir, kPage)}: build the web preset first` : false;

let server;
let browser;
let context;
let page;
let cdp;
const consoleLines = [];
const pageErrors = [];

const events = () => eventsIn(consoleLines);
const waitUntil = (what, condition) => waitUntilIn(what, condition, kLimitMs, consoleLines, { tail: 40, pollMs: 30 });
const status = () => page.evaluate(() => window.innerline.status());
const frame = () => page.evaluate(() => window.innerline.frame);

async function frames(n) {
  const from = await frame();
  await waitUntil(`${n} frames`, async () => (await frame()) >= from + n);
}

const pointOf = (path) => uiPointOf(page, path);

async function tap(path) {
  const point = await pointOf(path);
  assert.ok(point, `${path} is not on the screen (showing: ${JSON.stringify(await status())})`);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: point.x, y: point.y, id: 1 }] });
  await frames(2);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await frames(2);
}

async function showing(name) {
  await waitUntil(`the screen ${name}`, async () => (await status()).screen === name);
  await frames(30);
}

// The browser's back, as a phone's back gesture: one history entry back.
async function backGesture() {
  await page.goBack({ waitUntil: 'commit', timeout: kLimitMs }).catch(() => null);
}

before(async () => {
  if (missing) return;
  ({ server, browser, context, page } = await startPhone(consoleLines, pageErrors));
  // The page the player came from, so that leaving the game has somewhere to go.
  await page.goto(`${server.url}innerline.webmanifest`);
  await page.goto(`${server.url}${kPage}?dt=${kDt}`);
  await page.waitForFunction(kReadyOrExited, null, { timeout: kLimitMs, polling: 100 });
  assert.equal(await page.evaluate(() => window.innerline.ready), true, `the game did not start; console:\n${consoleLines.join('\n')}`);
  cdp = await context.newCDPSession(page);
});

after(async () => {
  await browser?.close();
  await server?.close();
});

test('the back gesture is the game\'s back key, and leaves the page only from the menu', { skip: missing }, async () => {
  await showing('PrivacyNotice');
  for (const toggle of ['AgreeToggle', 'AgeToggle', 'DataToggle']) await tap(`Canvas/PrivacyNotice/Panel/${toggle}`);
  await tap('Canvas/PrivacyNotice/Panel/ContinueButton');
  await showing('MainMenu');
  await tap('Canvas/MainMenu/Bottom/PlayButton');
  await showing('TutorialNotice');
  await tap('Canvas/TutorialNotice/Panel/ContinueButton');
  await waitUntil('a death', async () => events().some((e) => e.event === 'level_fail'));
  await showing('GameOver');
  const game = page.url();

  // On the game-over screen the back key presses Menu: the page stays, and the menu comes with
  // the house advert over it.
  await backGesture();
  await showing('MainMenu');
  const advert = 'Canvas/HouseAdvert/Panel';
  await waitUntil('the house advert', async () => (await pointOf(advert)) !== null);
  assert.equal(page.url(), game);
  assert.equal(await page.evaluate(() => history.state && history.state.innerlineBack), true,
    'the page\'s own history entry is armed again');

  // The advert takes the next one: it closes, the page stays.
  await backGesture();
  await waitUntil('the advert to close', async () => (await pointOf(advert)) === null);
  await frames(10);
  assert.equal(page.url(), game);
  assert.equal((await status()).screen, 'MainMenu');

  // On the menu alone nothing takes the key: an app would go to the background, the page is
  // left.
  await backGesture();
  await waitUntil('the page to be left', async () => page.url().endsWith('innerline.webmanifest'));
  assert.deepEqual(pageErrors, []);
});
