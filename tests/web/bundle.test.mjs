// Browser test of the web bundle (scripts/package --web): unpacked into an empty folder and
// served by a plain static server (Python's http.server: no compression, no special headers),
// its index.html opens the game, which plays level 1 to a win by its winning schedule.
//
//   scripts/package --web && INNERLINE_WEB_BUNDLE=dist/innerline-web-VERSION.zip npm test
//
// Skipped without INNERLINE_WEB_BUNDLE (scripts/test-web sets it).
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { test } from 'node:test';

import { kPhone, launchChromium } from './lib/browser.mjs';
import { kDt, kReadyOrExited, kRepo, waitUntil } from './lib/game_page.mjs';

const kBundle = process.env.INNERLINE_WEB_BUNDLE;
// A hang guard for software WebGL on a busy machine, not a performance check.
const kLimitMs = 180_000;
const missing = !kBundle ? 'INNERLINE_WEB_BUNDLE is not set' : !existsSync(kBundle) ? `no bundle at ${kBundle}` : false;

// Serves `root` with `python3 -m http.server` on a free port. Resolves to { url, close() }.
function plainServer(root) {
  const child = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', root], { stdio: ['ignore', 'pipe', 'ignore'] });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  return new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`http.server exited with ${code} before serving`)));
    createInterface({ input: child.stdout }).once('line', (line) => {
      const port = line.match(/port (\d+)/)?.[1];
      if (!port) {
        child.kill();
        reject(new Error(`http.server said "${line}"`));
        return;
      }
      resolve({ url: `http://127.0.0.1:${port}/`, close: () => (child.kill(), exited) });
    });
  });
}

test('the web bundle, unpacked and served by a plain static server, plays level 1 to a win from index.html', { skip: missing }, async () => {
  const folder = mkdtempSync(join(tmpdir(), 'innerline-bundle-'));
  let server;
  let browser;
  try {
    execFileSync('python3', ['-m', 'zipfile', '-e', kBundle, folder]);
    // The bundle holds one folder named after the release; the page is inside it.
    const [top] = readdirSync(folder);
    const root = join(folder, top);
    for (const name of ['index.html', 'innerline.html', 'innerline.js', 'innerline.wasm', 'innerline.data', 'sw.js', 'innerline.webmanifest', '_headers', '.htaccess']) {
      assert.ok(existsSync(join(root, name)), `the bundle has ${name}`);
    }
    const holds = JSON.parse(readFileSync(join(kRepo, 'assets/levels/replays.json'), 'utf8'))['1'];
    server = await plainServer(root);
    browser = await launchChromium();
    const context = await browser.newContext(kPhone);
    const page = await context.newPage();
    const lines = [];
    page.on('console', (message) => lines.push(`${message.type()}: ${message.text()}`));
    page.on('pageerror', (error) => lines.push(`pageerror: ${error}`));
    await page.goto(`${server.url}index.html?level=1&dt=${kDt}&hold=${holds}`);
    await page.waitForFunction(kReadyOrExited, null, { timeout: kLimitMs, polling: 100 });
    assert.match(page.url(), /\/innerline\.html\?level=1&/, 'index.html hands over to the game page with its query');
    await waitUntil('level 1 decided', () => page.evaluate(() => window.innerline.status().result !== 'running'), kLimitMs, lines);
    const status = await page.evaluate(() => window.innerline.status());
    assert.equal(status.result, 'win', `level 1 by its schedule: ${JSON.stringify(status)}`);
    assert.deepEqual(lines.filter((l) => l.startsWith('error') || l.startsWith('pageerror')), []);
  } finally {
    await browser?.close();
    await server?.close();
    rmSync(folder, { recursive: true, force: true });
  }
});
