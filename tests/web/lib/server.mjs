// Serves the built page from 127.0.0.1 with the project's own server, scripts/serve-web (the one
// `scripts/play --web` runs): compressed copies with Content-Encoding, cache headers. The
// browser must load the game over http (a file:// page cannot fetch its .wasm and .data files).
import { spawn } from 'node:child_process';
import { dirname, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

export const kServeWeb = resolve(dirname(fileURLToPath(import.meta.url)), '../../../scripts/serve-web');

// Starts scripts/serve-web on an unused port for `root`. Resolves to { url, close() } once it
// listens; its request log goes to `log` (an array of lines) when given.
export function serveFolder(root, log = null) {
  const child = spawn('python3', [kServeWeb, '--port', '0', root], { stdio: ['ignore', 'pipe', 'pipe'] });
  createInterface({ input: child.stderr }).on('line', (line) => log?.push(line));
  const exited = new Promise((resolveExit) => child.once('exit', resolveExit));
  return new Promise((resolveStart, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`scripts/serve-web exited with ${code} before serving`)));
    createInterface({ input: child.stdout }).once('line', (line) => {
      const match = line.match(/^serving (http:\/\/127\.0\.0\.1:\d+\/)$/);
      if (!match) {
        child.kill();
        reject(new Error(`scripts/serve-web said "${line}"`));
        return;
      }
      resolveStart({
        url: match[1],
        close: () => {
          if (child.exitCode === null) child.kill();
          return exited;
        },
      });
    });
  });
}

