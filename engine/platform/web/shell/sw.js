// The page's own files, kept for a start with no network. VERSION is the hash of the build's
// files: a rebuilt game brings a new worker with a cache of its own, and the old cache goes.
// The API and the pictures always go to the network; the service's client settings too, with
// the last copy kept for a start without it.
const VERSION = '@VERSION@';
const CACHE = 'chaserun-' + VERSION;
const FILES = [@FILES@];
const SETTINGS = 'client/NFT_Config.json';
const SETTINGS_CACHE = 'chaserun-settings';

self.addEventListener('install', (e) => {
  // Right after a load the files are in the browser's HTTP cache: only revalidated.
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })))));
});

// A new worker waits until the page says it has loaded all its files (no page mixes the files
// of two builds), then takes over from the old one.
self.addEventListener('message', (e) => {
  if (e.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (e) => {
  e.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('chaserun-') && k !== CACHE && k !== SETTINGS_CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()),
  );
});

async function settings(request) {
  const kept = await caches.open(SETTINGS_CACHE);
  try {
    const reply = await fetch(request);
    if (reply.ok) await kept.put(SETTINGS, reply.clone());
    return reply;
  } catch (err) {
    const copy = await kept.match(SETTINGS);
    if (!copy) throw err;
    // The page starts the game offline when the settings came from here.
    const headers = new Headers(copy.headers);
    headers.set('X-Chaserun-Offline', '1');
    return new Response(copy.body, { status: 200, headers });
  }
}

async function file(name, request) {
  const hit = await (await caches.open(CACHE)).match(name);
  return hit || fetch(request);
}

self.addEventListener('fetch', (e) => {
  const request = e.request;
  if (request.method !== 'GET') return;
  const scope = new URL(self.registration.scope);
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const rel = url.pathname.slice(scope.pathname.length);
  if (rel === SETTINGS) return e.respondWith(settings(request));
  const name = request.mode === 'navigate' && (rel === '' || rel === 'index.html') ? 'index.html' : rel;
  if (FILES.includes(name) && (url.search === '' || name === 'index.html')) e.respondWith(file(name, request));
});
