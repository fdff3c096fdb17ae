// Browser test of the page as an app: the loading bar over a slow connection, the pause while
// the page is hidden, the turn-upright overlay, the manifest and icons, offline play after one
// visit, and the compressed files scripts/serve-web sends. Same settings as page.test.mjs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { request } from 'node:http';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { kPhone, launchChromium } from './lib/browser.mjs';
import { serveFolder } from './lib/server.mjs';

const kRepo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const kDir = resolve(process.env.INNERLINE_WEB_DIR ?? join(kRepo, 'build/web/src/app'));
const kPage = process.env.INNERLINE_WEB_PAGE ?? 'innerline.html';
const kBase = kPage.replace(/\.html$/, '');
const kGameFiles = [`${kBase}.js`, `${kBase}.wasm`, `${kBase}.data`];
const kDt = '0.016666668';
// Hang guards for software WebGL on a busy machine, not performance checks.
const kLimitMs = 120_000;
const kReady = 'window.innerline !== undefined && window.innerline.ready === true';
// Level 1's ball waits on its start wall for about a second, then runs up it for over a second
// more: frames 70 to 120 see it move every frame without any touch.
const kRunningFrom = 70;

function missingReason() {
  for (const name of [kPage, ...kGameFiles, 'sw.js', `${kBase}.webmanifest`]) {
    if (!existsSync(join(kDir, name))) return `no ${join(kDir, name)}: build the web preset first`;
  }
  return false;
}
const missing = missingReason();

let server;
let browser;
const serverLog = [];

before(async () => {
  if (missing) return;
  server = await serveFolder(kDir, serverLog);
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A fresh phone context (its own cache and service workers) with its console collected.
async function phonePage(options = {}) {
  const context = await browser.newContext({ ...kPhone, ...options });
  const page = await context.newPage();
  const lines = [];
  page.on('console', (message) => lines.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => lines.push(`pageerror: ${error}`));
  return { context, page, lines };
}

async function waitReady(page, lines) {
  await page.waitForFunction(kReady, null, { timeout: kLimitMs, polling: 50 }).catch((error) => {
    throw new Error(`page never became ready; console:\n${lines.join('\n')}\n${error.message}`);
  });
}

const status = (page) => page.evaluate(() => window.innerline.status());
const framesPast = (page, frames) => page.waitForFunction((f) => window.innerline.status().frames > f, frames, { timeout: kLimitMs, polling: 50 });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function assertNoErrors(lines) {
  const failures = lines.filter((l) => l.startsWith('error:') || l.startsWith('pageerror:'));
  assert.deepEqual(failures, [], `console:\n${lines.join('\n')}`);
}

test('on a slow connection the bar rises once to 100 % over all three files, then the first frame', { skip: missing }, async () => {
  const { context, page, lines } = await phonePage();
  try {
    // Every text the status line shows, with the byte counts behind it, from the first one.
    await page.addInitScript(() => {
      window.loadingSeen = [];
      new MutationObserver(() => {
        const box = document.getElementById('status');
        const text = document.getElementById('status-text');
        if (!box || !text) return;
        const last = window.loadingSeen[window.loadingSeen.length - 1];
        const entry = { text: text.textContent, hidden: box.hidden, loaded: Number(box.dataset.loaded), total: Number(box.dataset.total) };
        if (!last || last.text !== entry.text || last.hidden !== entry.hidden) window.loadingSeen.push(entry);
      }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
    });
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    // About 1.5 Mbit/s with 40 ms latency: a few seconds for the compressed download.
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 190_000, uploadThroughput: 190_000 });
    const encodings = {};
    page.on('response', (response) => {
      const name = new URL(response.url()).pathname.slice(1);
      if (kGameFiles.includes(name)) encodings[name] = response.headers()['content-encoding'];
    });
    await page.goto(`${server.url}${kPage}?level=1&dt=${kDt}`);
    await waitReady(page, lines);
    await page.waitForFunction(() => document.getElementById('status').hidden, null, { timeout: kLimitMs, polling: 50 });
    const seen = await page.evaluate(() => window.loadingSeen);

    const shown = seen.filter((s) => !s.hidden);
    const forbidden = shown.filter((s) => /Running|Downloading|Preparing|\(\d+\/\d+\)/.test(s.text));
    assert.deepEqual(forbidden, [], 'no raw Emscripten status text');
    const percents = shown.map((s) => s.text.match(/^Loading… (\d+) %$/)).filter(Boolean).map((m) => Number(m[1]));
    assert.ok(percents.length >= 5, `the bar moved in steps: ${JSON.stringify(shown)}`);
    percents.forEach((p, i) => assert.ok(i === 0 || p > percents[i - 1], `never falls or repeats: ${percents.join(', ')}`));
    assert.equal(percents.at(-1), 100);
    assert.equal(percents.filter((p) => p === 100).length, 1, '100 % once');
    assert.ok(percents.some((p) => p > 0 && p < 50) && percents.some((p) => p >= 50 && p < 100), `steps across the download: ${percents.join(', ')}`);

    // The bar counted every byte of all three files, decoded, whatever the encoding on the wire.
    const sizes = kGameFiles.reduce((sum, n) => sum + statSync(join(kDir, n)).size, 0);
    const full = shown.find((s) => s.text === 'Loading… 100 %');
    assert.equal(full.total, sizes, 'the total is the three files together');
    assert.equal(full.loaded, sizes);
    assert.equal(seen.at(-1).hidden, true, 'the first frame hides the bar');
    assert.deepEqual(Object.keys(encodings).sort(), [...kGameFiles].sort(), 'the page fetched each file once');
    for (const name of kGameFiles) assert.equal(encodings[name], 'br', `${name} came Brotli-encoded`);
    assertNoErrors(lines);
  } finally {
    await context.close();
  }
});

test('while the page is hidden the game stands still, and goes on from there when it comes back', { skip: missing }, async () => {
  const { context, page, lines } = await phonePage();
  try {
    await page.goto(`${server.url}${kPage}?level=1&dt=${kDt}`);
    await waitReady(page, lines);
    await framesPast(page, kRunningFrom);
    // The browser's own event, with the document reporting itself hidden (headless Chromium has
    // no window to hide; SDL reads document.hidden in its visibilitychange handler).
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const away = await status(page);
    await sleep(2000);
    const still = await status(page);
    assert.deepEqual(still.ball, away.ball, 'the ball did not move while hidden');
    assert.equal(still.frames, away.frames, 'no game frame ran while hidden');
    assert.ok(await page.evaluate((f) => window.innerline.frame > f, away.frames), 'the browser kept drawing frames');

    await setHidden(false);
    await framesPast(page, away.frames + 10);
    const back = await status(page);
    assert.notDeepEqual(back.ball, away.ball, 'the ball moves on after the page is shown again');
    assert.equal(back.result, 'running');
    assertNoErrors(lines);
  } finally {
    await context.close();
  }
});

test('a phone held sideways shows the turn-upright overlay and pauses; a desktop window keeps its portrait column', { skip: missing }, async () => {
  const phone = await phonePage();
  const desktop = await phonePage({ isMobile: false, hasTouch: false, deviceScaleFactor: 1 });
  try {
    const overlayShown = (page) => page.evaluate(() => !document.getElementById('turn').hidden);
    for (const { page, lines } of [phone, desktop]) {
      await page.goto(`${server.url}${kPage}?level=1&dt=${kDt}`);
      await waitReady(page, lines);
      assert.equal(await overlayShown(page), false, 'upright: no overlay');
      await page.setViewportSize({ width: 844, height: 390 });
      await page.waitForFunction(() => document.getElementById('canvas').clientWidth === 292, null, { timeout: kLimitMs, polling: 50 });
    }

    assert.equal(await overlayShown(phone.page), true, 'the phone asks to be turned');
    const turned = await status(phone.page);
    await sleep(500);
    assert.equal((await status(phone.page)).frames, turned.frames, 'the game is paused under the overlay');
    await phone.page.setViewportSize(kPhone.viewport);
    await phone.page.waitForFunction(() => document.getElementById('turn').hidden, null, { timeout: kLimitMs, polling: 50 });
    await framesPast(phone.page, turned.frames + 5);

    assert.equal(await overlayShown(desktop.page), false, 'a desktop browser shows the column without an overlay');
    await framesPast(desktop.page, (await status(desktop.page)).frames + 5);
    assertNoErrors(phone.lines);
    assertNoErrors(desktop.lines);
  } finally {
    await phone.context.close();
    await desktop.context.close();
  }
});

test('the manifest parses, names the game, and its icons load at their sizes', { skip: missing }, async () => {
  const { context, page, lines } = await phonePage();
  try {
    await page.goto(`${server.url}${kPage}?level=1&dt=${kDt}`);
    const found = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const response = await fetch(link.href);
      const manifest = await response.json();
      const load = (src) => new Promise((resolveImage) => {
        const image = new Image();
        image.onload = () => resolveImage({ src, width: image.naturalWidth, height: image.naturalHeight });
        image.onerror = () => resolveImage({ src, error: true });
        image.src = new URL(src, link.href).href;
      });
      const icons = await Promise.all(manifest.icons.map((i) => load(i.src)));
      const favicon = await load(document.querySelector('link[rel="icon"]').href);
      return { type: response.headers.get('content-type'), manifest, icons, favicon };
    });
    assert.equal(found.type, 'application/manifest+json');
    const m = found.manifest;
    assert.equal(m.name, 'innerline');
    assert.equal(m.short_name, 'innerline');
    assert.equal(m.display, 'standalone');
    assert.equal(m.orientation, 'portrait');
    // The game's own background colour (the camera's clear colour).
    assert.equal(m.background_color, '#070a1e');
    assert.equal(m.theme_color, '#070a1e');
    assert.deepEqual(m.icons.map((i) => i.sizes).sort(), ['192x192', '512x512']);
    m.icons.forEach((icon, i) => {
      const size = Number(icon.sizes.split('x')[0]);
      assert.deepEqual(found.icons[i], { src: icon.src, width: size, height: size }, `icon ${icon.src} loads at ${icon.sizes}`);
    });
    assert.equal(found.favicon.width, 48, 'the favicon loads');
    assertNoErrors(lines);
  } finally {
    await context.close();
  }
});

test('after one visit the page loads and plays with the network gone', { skip: missing }, async () => {
  // A server of its own, so it can be stopped.
  const own = await serveFolder(kDir);
  const { context, page, lines } = await phonePage();
  let stopped = false;
  try {
    const url = `${own.url}${kPage}?level=1&dt=${kDt}`;
    await page.goto(url);
    await waitReady(page, lines);
    // The worker has installed this build's cache with every file of the page.
    const cached = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      const names = await caches.keys();
      const cache = await caches.open(names.find((n) => n.startsWith('innerline-')));
      return { active: registration.active !== null, names, files: (await cache.keys()).map((r) => new URL(r.url).pathname + new URL(r.url).search) };
    });
    assert.ok(cached.active, 'a service worker is active');
    assert.equal(cached.names.length, 1, `one cache, named by the build: ${cached.names}`);
    const hash = cached.names[0].slice('innerline-'.length);
    for (const name of kGameFiles) assert.ok(cached.files.includes(`/${name}?v=${hash}`), `${name} is cached: ${cached.files}`);

    await own.close();
    stopped = true;
    await context.setOffline(true);
    await page.goto(url);
    await waitReady(page, lines);
    await framesPast(page, kRunningFrom);
    const before = await status(page);
    await framesPast(page, before.frames + 10);
    const later = await status(page);
    assert.notDeepEqual(later.ball, before.ball, 'the ball runs offline');
    assertNoErrors(lines.filter((l) => !l.includes('ERR_INTERNET_DISCONNECTED')));
  } finally {
    await context.close();
    if (!stopped) await own.close();
  }
});

test('a new build is picked up on the next load and the old cache goes', { skip: missing }, async () => {
  // A copy of the page to deploy a "new build" into: the same files finished again with a
  // changed manifest, so the hash, the page's build information and sw.js all change.
  const folder = mkdtempSync(join(tmpdir(), 'innerline-web-'));
  cpSync(kDir, folder, { recursive: true, filter: (p) => !p.includes('CMakeFiles') });
  const own = await serveFolder(folder);
  const { context, page, lines } = await phonePage();
  const cacheNames = () => page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith('innerline-')));
  const workerHash = () => readFileSync(join(folder, 'sw.js'), 'utf8').match(/const kBuild = '([0-9a-f]+)'/)[1];
  try {
    const url = `${own.url}${kPage}?level=1&dt=${kDt}`;
    await page.goto(url);
    await waitReady(page, lines);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const oldHash = workerHash();
    await page.waitForFunction((h) => caches.keys().then((n) => n.includes(`innerline-${h}`)), oldHash, { timeout: kLimitMs, polling: 100 });

    const web = join(folder, 'web');
    cpSync(join(kRepo, 'web'), web, { recursive: true });
    const manifest = JSON.parse(readFileSync(join(web, `${kBase}.webmanifest`), 'utf8'));
    writeFileSync(join(web, `${kBase}.webmanifest`), JSON.stringify({ ...manifest, description: 'a new build' }));
    execFileSync('python3', [join(kRepo, 'web/finish.py'), '--page', join(folder, kPage), '--web', web, '--icons', join(kRepo, 'icons')]);
    const newHash = workerHash();
    assert.notEqual(newHash, oldHash);

    const requested = [];
    page.on('request', (r) => requested.push(new URL(r.url()).pathname + new URL(r.url()).search));
    await page.goto(url);
    await waitReady(page, lines);
    for (const name of kGameFiles) assert.ok(requested.includes(`/${name}?v=${newHash}`), `the new page asks for its own ${name}: ${requested}`);
    await page.waitForFunction((h) => caches.keys().then((n) => n.length === 1 && n[0] === `innerline-${h}`), newHash, { timeout: kLimitMs, polling: 100 })
      .catch(async (error) => { throw new Error(`caches: ${await cacheNames()}: ${error.message}`); });
    assertNoErrors(lines);
  } finally {
    await context.close();
    await own.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

// One raw request to the server: status, headers and the body's bytes as sent.
function rawGet(path, headers = {}) {
  return new Promise((resolveGet, reject) => {
    const req = request(new URL(path, server.url), { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolveGet({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('scripts/serve-web sends the compressed copies with Content-Encoding and cache headers', { skip: missing }, async () => {
  for (const name of [...kGameFiles, kPage]) {
    const plain = readFileSync(join(kDir, name));
    const cases = [
      { accept: 'gzip, deflate, br', encoding: 'br', body: readFileSync(join(kDir, `${name}.br`)) },
      { accept: 'gzip', encoding: 'gzip', body: readFileSync(join(kDir, `${name}.gz`)) },
      { accept: 'br;q=0, gzip', encoding: 'gzip', body: readFileSync(join(kDir, `${name}.gz`)) },
      { accept: 'identity', encoding: undefined, body: plain },
    ];
    for (const c of cases) {
      const r = await rawGet(`${name}?v=1`, { 'Accept-Encoding': c.accept });
      assert.equal(r.status, 200);
      assert.equal(r.headers['content-encoding'], c.encoding, `${name} for "${c.accept}"`);
      assert.ok(r.body.equals(c.body), `${name} for "${c.accept}": the ${c.encoding ?? 'plain'} bytes`);
      assert.equal(Number(r.headers['content-length']), c.body.length);
      assert.equal(r.headers.vary, 'Accept-Encoding');
    }
    assert.ok(plain.length > readFileSync(join(kDir, `${name}.br`)).length, `${name}.br is smaller`);
  }
  const wasm = await rawGet(`${kBase}.wasm?v=1`);
  assert.equal(wasm.headers['content-type'], 'application/wasm');
  assert.match(wasm.headers['cache-control'], /immutable/, 'a versioned file is cached for good');
  const page = await rawGet(kPage, { 'Accept-Encoding': 'br' });
  assert.equal(page.headers['cache-control'], 'no-cache', 'the page is revalidated on every load');
  const again = await rawGet(kPage, { 'Accept-Encoding': 'br', 'If-None-Match': page.headers.etag });
  assert.equal(again.status, 304);
  assert.equal((await rawGet(`${kBase}.wasm.br`)).status, 404, 'the copies are not files of their own');
  assert.equal((await rawGet('/../../etc/passwd')).status, 404);
});
