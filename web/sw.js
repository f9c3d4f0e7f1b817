// The page's service worker: it keeps every file of one build, so that the
// page works offline once loaded, and it brings each published build to
// returning visitors.
//
// The build writes VERSION, the SHA-256 of the contents of every file in
// FILES (web/stamp_worker.cmake), so every build whose files differ has a
// different sw.js. Browsers fetch sw.js past their HTTP cache on each visit
// (the page registers it with updateViaCache 'none'); when it differs, the new
// worker downloads every file again, revalidated with the server (a server's
// max-age cannot hand it old copies), checks them against VERSION (a half
// published upload is not installed; the next visit tries again), takes over
// at once and deletes the older versions' caches. The open page then says that
// a new version is ready; the next load is that version.
const VERSION = '@RADON_WEB_VERSION@';
const FILES = [@RADON_WEB_FILES@];
const CACHE = `radon-in-water-${VERSION}`;

const hex = (buffer) => [...new Uint8Array(buffer)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
const sha256 = async (bytes) => hex(await crypto.subtle.digest('SHA-256', bytes));

async function install() {
  const responses = await Promise.all(FILES.map(async (file) => {
    // The page by its folder's address, as visitors load it: the browser
    // holds it under that one.
    const address = file === 'index.html' ? './' : file;
    const response = await fetch(new Request(address, { cache: 'no-cache' }));
    if (!response.ok) throw new Error(`${file}: ${response.status}`);
    return response;
  }));
  const bodies = await Promise.all(responses.map((response) => response.clone().arrayBuffer()));
  let lines = '';
  for (const [index, file] of FILES.entries()) lines += `${file} ${await sha256(bodies[index])}\n`;
  if (await sha256(new TextEncoder().encode(lines)) !== VERSION) {
    throw new Error('the files on the server are not the ones this worker belongs to');
  }
  await caches.delete(CACHE);  // what an interrupted install left
  const cache = await caches.open(CACHE);
  await Promise.all(FILES.map((file, index) => cache.put(file, responses[index])));
  // The page is asked for by either address.
  await cache.put('./', await cache.match('index.html'));
  await self.skipWaiting();
}

self.addEventListener('install', (event) => event.waitUntil(install()));

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((key) => key !== CACHE).map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((cached) => cached || fetch(event.request)));
});
