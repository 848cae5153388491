// Offline play: the page, the program and every resource fetched once are kept, and served
// from the cache first. A new build changes VERSION (tools/web.sh writes it), which drops
// the old cache.
'use strict';
const VERSION = 'kidsvet-@VERSION@';
const SHELL = ['./', 'index.html', 'page.js', 'kidsvet.js', 'kidsvet.wasm', 'files.json',
    'manifest.webmanifest', 'icon.svg', 'about.html'];

self.addEventListener('install', (event) => {
    // The page and the normal picture set: what the first visit fetched before this worker
    // took the page over would otherwise be missing offline. The page registers the worker
    // once it has them all, so they come from the browser's cache, not a second download.
    event.waitUntil(caches.open(VERSION).then((cache) => fetch('files.json')
        .then((response) => response.json())
        .then((list) => cache.addAll(SHELL.concat(list.first.concat(list.rest).map(([path]) => 'res/' + path))
            .map((url) => new Request(url, { cache: 'force-cache' })))))
        .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys()
        .then((keys) => Promise.all(keys.filter((k) => k !== VERSION).map((k) => caches.delete(k))))
        .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
        return;
    }
    // The page's address carries its options (?seed=, ?lang=): one cached page serves all.
    const navigation = request.mode === 'navigate';
    event.respondWith(caches.open(VERSION).then((cache) =>
        cache.match(request, { ignoreSearch: navigation }).then((hit) => hit ||
            fetch(request).then((response) => {
                if (response.ok) {
                    cache.put(request, response.clone());
                }
                return response;
            }))));
});
