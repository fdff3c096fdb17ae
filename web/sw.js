// The page's service worker: keeps this build's files in a cache named by the build's content
// hash and serves them when the network is away. web/finish.py writes the hash and the file
// list into the copy beside the page, so each build's worker differs byte for byte and the
// browser installs the new one on the next load; the new worker drops the old build's cache.
//
// The page itself comes from the network first (so a new build shows on the next load) and
// from the cache offline. Everything else comes from the cache first: the game's files are
// fetched as NAME?v=HASH, so a cached file always belongs to the page that asks for it.
'use strict';

const kBuild = '@INNERLINE_BUILD_HASH@';
const kCache = 'innerline-' + kBuild;
const kFiles = /*@INNERLINE_PRECACHE@*/[];
const kPage = 'innerline.html';

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('innerline-') && n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(() => caches.open(kCache)
      .then((cache) => cache.match(request, { ignoreSearch: true }).then((hit) => hit || cache.match(kPage)))
      .then((hit) => hit || Response.error())));
    return;
  }
  event.respondWith(caches.open(kCache).then((cache) => cache.match(request).then((hit) => hit || fetch(request))));
});
