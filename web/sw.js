// Offline after the first visit: every answer from the network is kept, and
// served from the cache when the network is not there. The network comes
// first, so a new build is seen at once.
'use strict';

const CACHE = 'zariz';
const PAGE = ['./', 'page.js', 'zariz.js', 'zariz.wasm', 'manifest.webmanifest'];

self.addEventListener('install', (event) => {
  self.skipWaiting();
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(PAGE)));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(fetch(event.request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(event.request, copy));
    }
    return response;
  }).catch(async () => {
    // The page's options are in its query: any query finds the page.
    const cached = await caches.match(event.request, { ignoreSearch: true });
    return cached || Response.error();
  }));
});
