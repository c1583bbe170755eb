// Keeps the game playable offline. Each build has its own cache, named by the version stamped in below
// (a digest of the build's files): the files of a version never change, so they, the page included,
// are served from its cache first. A new version installs beside the old one and waits: the page
// applies it at the title, never in a game.
'use strict';
const VERSION = '@PELMARK_WEB_VERSION@';
const CACHE = 'pelmark-' + VERSION;
const PAGE = 'pelmark.html';
// The page's files (packaging/web/page_files.txt, stamped in by stamp_sw.py).
const FILES = ['@PELMARK_WEB_FILES@'];
// The game's code is built with WebAssembly's SIMD and without it; this engine runs one of the two,
// by the very test pelmark.html makes (a module of one SIMD instruction), and only that one is kept.
// Both are kept where the worker has no WebAssembly to ask.
const CODE = { simd: 'pelmark.wasm', scalar: 'pelmark-scalar.wasm' };
const SIMD_TEST = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
  65, 0, 253, 15, 253, 98, 11]);
function unusedCode() {
  const wasm = self.WebAssembly;
  if (typeof wasm !== 'object' || typeof wasm.validate !== 'function') return null;
  return wasm.validate(SIMD_TEST) ? CODE.scalar : CODE.simd;
}
const UNUSED = unusedCode();
const KEPT = FILES.filter((f) => f !== UNUSED);

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The network, not the browser's HTTP cache: these files must be this very build's.
    await cache.addAll(KEPT.map((f) => new Request(f, { cache: 'reload' })));
    // The first version has no game to interrupt.
    if (!self.registration.active) await self.skipWaiting();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'apply') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('pelmark-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  // The page comes from this version's copy too, so a page and its code are always of one build:
  // a new build is found by the browser's own check of sw.js at each visit, installs beside this
  // one, and the page applies it at the title (its page and its files together).
  if (name === '' || name === PAGE) {
    event.respondWith((async () => (await caches.match(PAGE, { cacheName: CACHE })) || fetch(request))());
    return;
  }
  if (name !== null && KEPT.includes(name)) {
    event.respondWith((async () => (await caches.match(name, { cacheName: CACHE })) || fetch(request))());
  }
});
