// scripts/setup-web run twice at once on one cache folder: the second waits for the first's
// lock, then finds the dependencies built by it and builds nothing itself. The first set-up
// here is a stand-in that holds the lock and, when told, leaves the stamp of the machine's
// real cache (so that nothing is built for minutes); it needs the web toolchain set up.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { homedir, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const kRepo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const kCache =
    process.env.INNERLINE_WEB_CACHE ?? join(homedir(), '.cache/innerline/web-deps');
const kStamp = join(kCache, 'prefix/innerline-web-deps.stamp');
// A hang guard, not a performance check.
const kLimitMs = 120_000;

/// Resolves once `done()` holds, checking every 50 ms; rejects after kLimitMs.
function until(done, what) {
  return new Promise((resolvePromise, reject) => {
    const start = Date.now();
    const poll = () => {
      if (done()) return resolvePromise();
      if (Date.now() - start > kLimitMs) return reject(new Error(`timed out waiting for ${what}`));
      setTimeout(poll, 50);
    };
    poll();
  });
}

test('a second set-up on one cache waits for the first, then finds it built', {
  skip: existsSync(kStamp) ? false : `no ${kStamp}: run scripts/setup --web first`,
  timeout: 3 * kLimitMs,
}, async () => {
  const cache = mkdtempSync(join(tmpdir(), 'innerline-web-cache-'));
  try {
    // The first set-up: holds the lock until told to finish, then leaves a built cache.
    const first = spawn('flock', [join(cache, '.lock'), 'sh', '-c',
      'touch "$1/held"; while [ ! -f "$1/finish" ]; do sleep 0.05; done; ' +
      'mkdir -p "$1/prefix" && cp "$2" "$1/prefix/"', 'first', cache, kStamp]);
    const firstDone = new Promise((r) => first.on('exit', r));
    await until(() => existsSync(join(cache, 'held')), 'the first set-up to take the lock');

    let stderr = '';
    const second = spawn(join(kRepo, 'scripts/setup-web'), [],
      { env: { ...process.env, INNERLINE_WEB_CACHE: cache } });
    second.stderr.on('data', (d) => { stderr += d; });
    second.stdout.on('data', (d) => { stderr += d; });
    const secondDone = new Promise((r) => second.on('exit', r));
    await until(() => stderr.includes('waiting for it to finish'), 'the second set-up to wait');
    assert.ok(!existsSync(join(cache, 'prefix')), 'the second set-up went on while locked');

    await import('node:fs').then((fs) => fs.writeFileSync(join(cache, 'finish'), ''));
    assert.equal(await firstDone, 0);
    assert.equal(await secondDone, 0, stderr);
    assert.match(stderr, /dependencies up to date/);
    assert.doesNotMatch(stderr, /building dependencies/);
  } finally {
    rmSync(cache, { recursive: true, force: true });
  }
});
