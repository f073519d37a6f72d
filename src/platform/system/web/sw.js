// Keeps this build's files so that the page starts without the network. tools/web.sh writes the
// build's version and its files into the two lines below; each build has a cache of its own, so a
// new build never mixes with an old one's files, and the old caches go once it is active.
const VERSION = "";  // web.sh: version
const FILES = [];    // web.sh: files
const CACHE = "blockyard-" + VERSION;
const PAGE = "index.html";

self.addEventListener("install", (event) => {
  // The files come from the HTTP cache where the page's first load left them.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll([PAGE, ...FILES]))
                      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
      names.filter((name) => name.startsWith("blockyard-") && name !== CACHE)
           .map((name) => caches.delete(name)))).then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  if (request.mode === "navigate") {
    // The page from the network while there is one, so that a new build is seen at once (its
    // files have new names); this build's page without.
    event.respondWith(fetch(request).catch(() => caches.open(CACHE).then((cache) =>
        cache.match(PAGE, {ignoreSearch: true})).then((page) => page || Response.error())));
    return;
  }
  // Versioned files never change: the cache first.
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, {ignoreSearch: true}))
                        .then((kept) => kept || fetch(request)));
});
