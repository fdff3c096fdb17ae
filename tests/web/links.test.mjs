// Browser test of level links: a level packed into the page's fragment the way the game packs
// one (a version byte, zlib, base64url), opened in a fresh phone-sized page, plays that level
// proven winnable and is won by the schedule the link carries; a broken link shows its reason
// on the page and nothing plays.
//
//   cmake --preset web && cmake --build --preset web
//   cd tests/web && npm ci && node --test links.test.mjs
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { deflateSync } from 'node:zlib';

import { kPhone } from './lib/browser.mjs';
import { eventsIn, kDir, kDt, kPage, kReadyOrExited, kRepo, startPhone, waitUntil } from './lib/game_page.mjs';

const kLimitMs = 120_000;
const kLevelFile = join(kRepo, 'assets/levels/level01.json');
const kReplays = JSON.parse(readFileSync(join(kRepo, 'assets/levels/replays.json'), 'utf8'));
const missing = !existsSync(join(kDir, kPage)) ? `no ${join(kDir, kPage)}: build the web preset first` : false;

// DATA of a link: version 1, then the zlib stream of the level's JSON and its schedule.
function linkData(levelText, schedule) {
  const payload = JSON.stringify(JSON.parse(levelText)) + (schedule ? '\n' + schedule : '');
  const bytes = Buffer.concat([Buffer.from([1]), deflateSync(Buffer.from(payload, 'utf8'), { level: 9 })]);
  return bytes.toString('base64url');
}

let phone;
const consoleLines = [];
const pageErrors = [];

before(async () => {
  if (missing) return;
  phone = await startPhone(consoleLines, pageErrors);
});
after(async () => {
  await phone?.browser.close();
  await phone?.server.close();
});

// A new context for each link, as a friend's browser would open it.
async function openLink(query, data) {
  const context = await phone.browser.newContext(kPhone);
  const page = await context.newPage();
  const lines = [];
  page.on('console', (message) => lines.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  await page.goto(`${phone.server.url}${kPage}?${query}#level=${data}`);
  await page.waitForFunction(kReadyOrExited, null, { timeout: kLimitMs, polling: 100 });
  return { context, page, lines };
}

test('a proven link plays its level, says so, and its schedule wins it', { skip: missing }, async () => {
  const schedule = kReplays['1'];
  const { context, page, lines } = await openLink(`dt=${kDt}&hold=${schedule}`, linkData(readFileSync(kLevelFile, 'utf8'), schedule));
  try {
    const state = await page.evaluate(() => ({ ready: window.innerline.ready, shared: window.innerlineSharedLevel }));
    assert.equal(state.ready, true, lines.join('\n'));
    assert.deepEqual(state.shared?.proven, true, lines.join('\n'));
    assert.match(await page.textContent('#notice'), /proven winnable/);
    await waitUntil('the level being won', () => eventsIn(lines).some((e) => e.event === 'level_complete'), kLimitMs, lines);
    const won = eventsIn(lines).find((e) => e.event === 'level_complete');
    assert.equal(won.data.level_name, 'Level 1');
  } finally {
    await context.close();
  }
});

test('a link without a schedule plays unproven', { skip: missing }, async () => {
  const { context, page, lines } = await openLink(`dt=${kDt}`, linkData(readFileSync(kLevelFile, 'utf8'), ''));
  try {
    const shared = await page.evaluate(() => window.innerlineSharedLevel);
    assert.equal(shared?.proven, false, lines.join('\n'));
    assert.match(await page.textContent('#notice'), /unproven/);
  } finally {
    await context.close();
  }
});

test('a broken link shows why on the page and plays nothing', { skip: missing }, async () => {
  const cases = [
    ['AAAA', 'the level link is version 0; this game reads version 1'],
    [linkData(readFileSync(kLevelFile, 'utf8'), '').slice(0, 100), 'the level link is cut short'],
    [linkData(readFileSync(kLevelFile, 'utf8'), '').slice(0, 101), 'a length that is not base64'],
    [linkData('{"name":"L","objects":[{"name":"W","components":[{"type":"WallPart","curve":true,"degrees":1000000}]}]}', ''), 'out of range: 1000000'],
  ];
  for (const [data, reason] of cases) {
    const { context, page, lines } = await openLink(`dt=${kDt}`, data);
    try {
      await waitUntil('the reason on the page', async () => /cannot be opened/.test(await page.textContent('#status-text')), kLimitMs, lines);
      const text = await page.textContent('#status-text');
      assert.ok(text.startsWith('This level link cannot be opened: '), text);
      assert.ok(text.includes(reason), `${text}\n${lines.join('\n')}`);
      const state = await page.evaluate(() => ({ ready: window.innerline.ready, exitCode: window.innerline.exitCode }));
      assert.equal(state.ready, false);
      assert.equal(state.exitCode, 1);
      assert.equal(await page.isVisible('#status'), true);
    } finally {
      await context.close();
    }
  }
});
