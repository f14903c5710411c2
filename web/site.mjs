// Writes the installable folder of the browser edition (scripts/web): the
// page for a web host, its web app manifest, the service worker that keeps
// the page for use without the network, and the icons, so that a player can
// add radlot to a phone's home screen and play offline.
// Usage: node web/site.mjs build-web/radlot.html build-web/site
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const [page, out] = process.argv.slice(2);
if (!page || !out) {
  console.error('usage: node web/site.mjs PAGE.html OUTDIR');
  process.exit(2);
}

// The icon of web/shell.html, 16 x 16: "1X2" on blue over a green bar.
const ICON = [
  '................',
  '................',
  '................',
  '................',
  '................',
  '..#..#...#.###..',
  '.##...#.#.....#.',
  '..#....#...###..',
  '..#...#.#..#....',
  '.###.#...#.####.',
  '................',
  '................',
  '================',
  '================',
  '................',
  '................',
];
const COLOURS = { '.': [0x00, 0x00, 0xaa], '#': [0xff, 0xff, 0x55], '=': [0x00, 0xaa, 0x00] };

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// The icon as a PNG of size x size pixels (RGB, 8 bits).
function png(size) {
  const rows = [];
  for (let y = 0; y < size; ++y) {
    const row = Buffer.alloc(1 + size * 3);  // filter byte 0: none
    const line = ICON[Math.floor((y * 16) / size)];
    for (let x = 0; x < size; ++x) {
      const rgb = COLOURS[line[Math.floor((x * 16) / size)]];
      row.set(rgb, 1 + x * 3);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows), { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const html = readFileSync(page, 'utf8');
const MARK = '<!-- installable -->';
if (!html.includes(MARK)) {
  console.error(`web/site.mjs: ${page} has no ${MARK}`);
  process.exit(1);
}
const index = html.replace(
  MARK,
  '<link rel="manifest" href="manifest.webmanifest">\n<link rel="apple-touch-icon" href="icon-192.png">\n' +
    '<meta name="apple-mobile-web-app-capable" content="yes">\n<meta name="mobile-web-app-capable" content="yes">',
);

const manifest = {
  name: 'radlot – slumpade rader för Stryktipset',
  short_name: 'radlot',
  description: 'Bygg, dra, rätta och skriv ut system för Stryktipset, även utan nät.',
  lang: 'sv',
  start_url: './',
  scope: './',
  display: 'standalone',
  background_color: '#202020',
  theme_color: '#000000',
  icons: [
    { src: 'icon-192.png', sizes: '192x192', type: 'image/png' },
    { src: 'icon-512.png', sizes: '512x512', type: 'image/png' },
  ],
};

// The service worker keeps the folder's files in a cache named after the
// page's content: a new build is a new cache, and the old one goes once the
// new worker takes over. The new cache's files come from the host, past the
// browser's HTTP cache, which a host that sends no cache headers lets hold
// the old build's files for days. Every request is answered from the cache
// first.
const FILES = ['./', 'index.html', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
const version = createHash('sha256').update(index).digest('hex').slice(0, 16);
const worker = `// radlot's service worker: the page and its files, kept for use offline.
'use strict';
const CACHE = 'radlot-${version}';
const FILES = ${JSON.stringify(FILES)};

self.addEventListener('install', (event) => {
  const fresh = FILES.map((file) => new Request(file, { cache: 'reload' }));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(fresh)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('radlot-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(event.request, { ignoreSearch: true }))
      .then((kept) => kept || fetch(event.request)),
  );
});
`;

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
writeFileSync(join(out, 'index.html'), index);
writeFileSync(join(out, 'manifest.webmanifest'), JSON.stringify(manifest, null, 2) + '\n');
writeFileSync(join(out, 'sw.js'), worker);
writeFileSync(join(out, 'icon-192.png'), png(192));
writeFileSync(join(out, 'icon-512.png'), png(512));
