// The page kept for reading offline: every file of the folder is cached at
// installation, and each request goes to the server first, so a file
// replaced there (a new tormiel.mo4) is what the reader gets; only when
// the server cannot be reached does the cached copy answer.
'use strict';

const CACHE = 'diskmag';
const FILES = ['./', 'index.html', 'page.js', 'page_words.js', 'diskmag.js', 'diskmag.wasm',
               'machine_run.js', 'audio_worklet.js', 'tormiel.mo4', 'tormiel.txt', 'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', (event) => {
  // A file that is missing on the server is not cached; the rest are, from
  // the browser's own cache where the page has just loaded them.
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(
    FILES.map((file) => fetch(file)
      .then((response) => (response.ok ? cache.put(file, response) : null))
      .catch(() => null)))));
  self.skipWaiting();
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request, { cache: 'no-cache' });
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (offline) {
      const cached = await cache.match(request, { ignoreSearch: true });
      if (cached) return cached;
      throw offline;
    }
  })());
});
