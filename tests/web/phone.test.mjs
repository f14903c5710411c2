// The browser edition on a phone: touch, a phone's pixel density and the
// sizes of a phone upright (390 x 844, 320 x 568) and on its side
// (844 x 390). The text's size, nothing outside the window before and after
// turning it, every button reachable and of a finger's size, a number typed
// through the page's field across taps of the key buttons, taps on the
// screen's labels and on a menu's choice buttons, the text copy of the
// screen, a long file name in the note, no timer once the program has
// ended; and the installable folder from a local web server, its service
// worker keeping the page for use without the network and taking a new
// build from a host that sends no cache headers.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, sep } from 'node:path';
import { root, page_url, startBrowser, openRadlot, screen, screenText, waitFor, waitGone, keys } from './lib.mjs';

const PORTRAIT = { width: 390, height: 844 };
const LANDSCAPE = { width: 844, height: 390 };
const SMALL = { width: 320, height: 568 };
const PHONE = { isMobile: true, hasTouch: true, deviceScaleFactor: 3, viewport: PORTRAIT };

let browser;
let page;

// Every timer the page starts, and whether it is still to run.
function countTimers() {
  const active = new Set();
  const [setT, setI, clearT, clearI] = [setTimeout, setInterval, clearTimeout, clearInterval];
  window.setTimeout = function (f, ...rest) {
    const id = setT.call(window, (...args) => {
      active.delete(id);
      if (typeof f === 'function') f(...args);
    }, ...rest);
    active.add(id);
    return id;
  };
  window.setInterval = function (...args) {
    const id = setI.apply(window, args);
    active.add(id);
    return id;
  };
  window.clearTimeout = (id) => { active.delete(id); clearT.call(window, id); };
  window.clearInterval = (id) => { active.delete(id); clearI.call(window, id); };
  window.activeTimers = () => active.size;
}

before(async () => {
  browser = await startBrowser(PHONE);
  await browser.context.addInitScript(countTimers);
  page = await openRadlot(browser.context);
  await waitFor(page, 'STRYKTIPSET');
});

after(async () => {
  await browser.close();
});

// Turns the phone: the window's new size, and the page laid out for it.
async function turn(size) {
  await page.setViewportSize(size);
  await page.waitForFunction(
    ([w, h]) => document.documentElement.clientWidth === w && document.body.classList.contains('side') === w > h,
    [size.width, size.height],
  );
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// What is wrong with the layout in the window as it is: anything wider than
// the window or outside it across, on a low window anything below the
// fold, a button smaller than a finger, a label out of its button, a
// button that scrolling does not bring into view uncovered.
async function layoutProblems() {
  return page.evaluate(() => {
    const problems = [];
    const de = document.documentElement;
    const width = de.clientWidth;
    const height = de.clientHeight;
    if (de.scrollWidth > width) problems.push(`the page is ${de.scrollWidth} px wide in ${width}`);
    if (document.body.classList.contains('side') && de.scrollHeight > height)
      problems.push(`the page is ${de.scrollHeight} px high in ${height}`);
    const outside = (r) => r.left < -0.5 || r.right > width + 0.5;
    for (const id of ['view', 'panel', 'keys', 'files']) {
      const r = document.getElementById(id).getBoundingClientRect();
      if (outside(r)) problems.push(`#${id} runs from ${r.left} to ${r.right} in ${width}`);
    }
    for (const b of document.querySelectorAll('button')) {
      if (!b.checkVisibility()) continue;
      const name = b.textContent.trim() || b.getAttribute('aria-label');
      b.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      const r = b.getBoundingClientRect();
      if (r.width < 44 || r.height < 44) problems.push(`"${name}" is ${r.width} x ${r.height}`);
      if (b.scrollWidth > b.clientWidth || b.scrollHeight > b.clientHeight)
        problems.push(`"${name}" holds ${b.scrollWidth} x ${b.scrollHeight} in ${b.clientWidth} x ${b.clientHeight}`);
      if (outside(r) || r.top < -0.5 || r.bottom > height + 0.5) {
        problems.push(`"${name}" is at ${r.left},${r.top} to ${r.right},${r.bottom} when scrolled to`);
        continue;
      }
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      if (!b.contains(hit)) problems.push(`"${name}" is covered by ${hit && hit.id}`);
    }
    window.scrollTo(0, 0);
    return problems;
  });
}

// The text's size and a line's height, in CSS px.
async function textSizes() {
  return page.evaluate(() => ({
    text: window.radlot.textSize(),
    line: document.getElementById('screen').getBoundingClientRect().height / 25,
  }));
}

// Taps the middle of a cell of the screen (1-based), the view panned so
// that it shows.
async function tapCell(x, y) {
  await page.evaluate((col) => {
    const view = document.getElementById('view');
    const canvas = document.getElementById('screen');
    const cw = canvas.getBoundingClientRect().width / 80;
    view.scrollLeft = Math.max(0, (col - 0.5) * cw - view.clientWidth / 2);
  }, x);
  const box = await page.locator('#screen').boundingBox();
  await page.touchscreen.tap(box.x + ((x - 0.5) * box.width) / 80, box.y + ((y - 0.5) * box.height) / 25);
}

async function expectAt(y, x, text) {
  await page.waitForFunction(
    ([yy, xx, t]) => window.radlot.screen()[yy - 1].slice(xx - 1, xx - 1 + t.length) === t,
    [y, x, text], { timeout: 20000, polling: 20 },
  ).catch(async () => {
    assert.fail(`line ${y} column ${x}: wanted "${text}", the screen is\n${await screenText(page)}`);
  });
}

const focused = () => page.evaluate(() => document.activeElement && document.activeElement.id);

test('readable upright, whole on its side, nothing outside the window before and after turning', async (t) => {
  const measured = [];
  for (const [name, size] of [['upright', PORTRAIT], ['on its side', LANDSCAPE], ['upright again', PORTRAIT],
    ['small, upright', SMALL], ['small, on its side', { width: SMALL.height, height: SMALL.width }],
    ['upright at last', PORTRAIT]]) {
    await turn(size);
    const sizes = await textSizes();
    measured.push(`${size.width} x ${size.height}: text ${sizes.text.toFixed(2)} px, line ${sizes.line.toFixed(2)} px`);
    assert.deepEqual(await layoutProblems(), [], `${name} (${size.width} x ${size.height})`);
    if (size.width < size.height) {
      assert.ok(sizes.text >= 12 && sizes.line >= 12, `${name}: ${JSON.stringify(sizes)}`);
    }
    if (size === LANDSCAPE) {
      // The screen at the window's full height, all of it in view, the keys beside it.
      const r = await page.evaluate(() => {
        const v = document.getElementById('view').getBoundingClientRect();
        const c = document.getElementById('screen').getBoundingClientRect();
        const k = document.getElementById('keys').getBoundingClientRect();
        return { view: v.width, screen: c.width, height: c.height, keysLeft: k.left, right: v.right };
      });
      assert.ok(r.height >= LANDSCAPE.height - 10, JSON.stringify(r));
      assert.ok(Math.abs(r.view - r.screen) < 1, JSON.stringify(r));
      assert.ok(r.keysLeft >= r.right, JSON.stringify(r));
      assert.ok(sizes.text >= 12, JSON.stringify(sizes));
    }
  }
  t.diagnostic(measured.join('; '));

  // Upright, the view pans; "Hela skärmen" fits all 80 columns, and back.
  await turn(PORTRAIT);
  const pans = () => page.evaluate(() => {
    const v = document.getElementById('view');
    return v.scrollWidth > v.clientWidth + 1;
  });
  assert.equal(await pans(), true);
  assert.equal(await page.isVisible('#turn-hint'), true);
  await page.tap('#whole');
  assert.equal(await pans(), false);
  assert.ok((await textSizes()).text < 12);
  assert.deepEqual(await layoutProblems(), []);
  await page.tap('#whole');
  assert.equal(await pans(), true);
  assert.ok((await textSizes()).text >= 12);
});

test('a number typed through the numeric field across taps of the key buttons', async () => {
  await turn(PORTRAIT);
  await page.tap('#keys [data-key="F3"]');
  // The menu's choices as buttons.
  const choice = page.locator('#choices button', { hasText: 'F1 Antal rader' });
  await choice.waitFor();
  await choice.tap();
  await expectAt(24, 1, 'Ange antal rader (2-1008):');
  await page.waitForFunction(() => document.activeElement.id === 'typing');
  assert.equal(await page.getAttribute('#typing', 'inputmode'), 'numeric');
  assert.equal(await page.isHidden('#choices'), true);
  // The field never loses the focus (which would close the phone's keyboard).
  await page.evaluate(() => {
    window.fieldBlurs = 0;
    document.getElementById('typing').addEventListener('blur', () => ++window.fieldBlurs);
  });
  await page.keyboard.type('2');
  await page.tap('#keys [data-key="ArrowLeft"]');  // does nothing in a field
  await page.keyboard.type('4');
  assert.equal(await page.evaluate(() => window.fieldBlurs), 0);
  assert.equal(await focused(), 'typing');
  await expectAt(24, 28, '24');
  // The cursor, after what was typed, is in view.
  const cursorShown = await page.evaluate(() => {
    const v = document.getElementById('view').getBoundingClientRect();
    const c = document.getElementById('screen').getBoundingClientRect();
    const x = c.left + (29.5 * c.width) / 80;
    return x >= v.left && x <= v.right;
  });
  assert.ok(cursorShown);
  await page.tap('#keys [data-key="Enter"]');
  await waitGone(page, 'Ange antal rader');
  await page.waitForFunction(() => document.activeElement.id === 'screen');

  // A name gets the letters.
  await page.tap('#keys [data-key="F4"]');
  await page.locator('#choices button', { hasText: 'F3' }).tap();
  await expectAt(24, 1, 'Namn:');
  await page.waitForFunction(() => document.activeElement.id === 'typing');
  assert.equal(await page.getAttribute('#typing', 'inputmode'), 'text');
  await page.tap('#keys [data-key="Escape"]');
  await expectAt(24, 1, 'Deltager i Joker (J/N):');  // a field too
  assert.equal(await focused(), 'typing');
  await page.tap('#keys [data-key="Escape"]');
  await expectAt(24, 1, 'Utskrift på datakuponger eller på fil? (D/F):');  // a key, no field
  await page.waitForFunction(() => document.activeElement.id === 'screen');
  // F writes radlot.res, offered as a download, which the note tells.
  const [dl] = await Promise.all([page.waitForEvent('download'), keys(page, 'f')]);
  assert.equal(dl.suggestedFilename(), 'radlot.res');
  await page.waitForFunction(() => document.getElementById('note').textContent === 'radlot.res hämtas.');
});

test('taps on the PgDn and PgUp labels turn the page of rows', async () => {
  await turn(PORTRAIT);
  await page.tap('#keys [data-key="F1"]');
  await page.locator('#choices button', { hasText: 'F2 Alla rader' }).tap();
  await waitFor(page, 'Dragningar = ');
  // The draw's count stands over the labels until the page is drawn anew.
  await page.tap('#keys [data-key="PageDown"]');
  await expectAt(3, 78, '2');
  await waitFor(page, 'PgDn:Nästa sida');
  const line22 = (await screen(page))[21];
  const pgup = line22.indexOf('PgUp:');
  const pgdn = line22.indexOf('PgDn:');
  assert.ok(pgup > 0 && pgdn > pgup, line22);
  await tapCell(pgup + 3, 22);
  await expectAt(3, 78, '1');
  await tapCell(pgdn + 3, 22);
  await expectAt(3, 78, '2');
  await turn(LANDSCAPE);
  assert.deepEqual(await layoutProblems(), []);
  await tapCell(pgup + 3, 22);
  await expectAt(3, 78, '1');
});

test('the text copy is the screen, and the status line is told politely', async () => {
  for (const size of [PORTRAIT, LANDSCAPE]) {
    await turn(size);
    await page.tap('#keys [data-key="F2"]');
    await waitFor(page, 'ESC:Stäng fönster');
    const copy = await page.evaluate(() => ({
      lines: Array.from(document.querySelectorAll('#text-copy div'), (d) => d.textContent),
      status: document.getElementById('status-line').textContent,
      role: document.getElementById('status-line').getAttribute('role'),
      // The copy lies over the screen, line for line.
      tops: Array.from(document.querySelectorAll('#text-copy div'), (d) => d.getBoundingClientRect().top),
      screen: document.getElementById('screen').getBoundingClientRect(),
    }));
    const shown = await screen(page);
    assert.deepEqual(copy.lines, shown);
    assert.equal(copy.status, shown[23].trim());
    assert.equal(copy.role, 'status');
    for (let y = 0; y < 25; ++y) assert.ok(Math.abs(copy.tops[y] - (copy.screen.top + (y * copy.screen.height) / 25)) < 1);
    // A line selected in the copy is the line's text.
    const selected = await page.evaluate(() => {
      const line = document.querySelectorAll('#text-copy div')[0];
      const range = document.createRange();
      range.selectNodeContents(line);
      const selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      const text = selection.toString();
      selection.removeAllRanges();
      return text;
    });
    assert.equal(selected, shown[0]);
    await page.locator('#choices button', { hasText: 'ESC' }).tap();
    await waitGone(page, 'ESC:Stäng fönster');
  }
  await turn(PORTRAIT);
});

test('a download says so until the next key; the keys are the screen\'s again after a file button', async () => {
  const [dl] = await Promise.all([page.waitForEvent('download'), page.tap('#export')]);
  assert.equal(dl.suggestedFilename(), 'stryktipset.txt');
  await page.waitForFunction(() => document.getElementById('note').textContent.includes('stryktipset.txt'));
  assert.equal(await focused(), 'screen');
  await page.tap('#keys [data-key="PageDown"]');
  await page.waitForFunction(() => document.getElementById('note').textContent === '');
  await page.tap('#keys [data-key="PageUp"]');
  // Tab and the function keys past F4 are the browser's.
  const taken = await page.evaluate(() =>
    ['Tab', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10'].filter((key) => {
      const e = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
      document.getElementById('screen').dispatchEvent(e);
      return e.defaultPrevented;
    }));
  assert.deepEqual(taken, []);
});

test('a long file name in the note wraps inside the window, upright and on its side', async () => {
  for (const length of [58, 200]) {
    const name = 'v'.repeat(length - 4) + '.csv';
    for (const size of [PORTRAIT, LANDSCAPE]) {
      await turn(size);
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.tap('#odds')]);
      await chooser.setFiles({ name, mimeType: 'text/plain', buffer: Buffer.from('1;2;3\n') });
      await page.waitForFunction((n) => document.getElementById('note').textContent.startsWith(n + ': '), name);
      assert.deepEqual(await layoutProblems(), [], `${length} characters, ${size.width} x ${size.height}`);
      // All of the note shows: nothing of it cut off or outside the window.
      const note = await page.evaluate(() => {
        const n = document.getElementById('note');
        const r = n.getBoundingClientRect();
        return { left: r.left, right: r.right, scroll: n.scrollWidth, client: n.clientWidth, width: document.documentElement.clientWidth };
      });
      assert.ok(note.left >= 0 && note.right <= note.width && note.scroll <= note.client, JSON.stringify(note));
    }
  }
  await turn(PORTRAIT);
  await page.tap('#keys [data-key="PageDown"]');
  await page.waitForFunction(() => document.getElementById('note').textContent === '');
});

test('no timer runs once the program has ended', async () => {
  assert.ok((await page.evaluate(() => window.activeTimers())) > 0);  // the cursor's blink
  await keys(page, 'F4', 'F2');
  await expectAt(24, 1, 'Skall data sparas (J/N)?');
  await keys(page, 'n');
  await page.waitForSelector('#restart', { state: 'visible' });
  await page.waitForTimeout(1500);
  assert.equal(await page.evaluate(() => window.activeTimers()), 0);
  assert.equal(await page.isHidden('#choices'), true);
});

// ---- the installable folder ----

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// A static web server for a folder (`folder` of the answer may change
// later); lastModified: each file's Last-Modified, as a host that sends no
// other cache headers gives it.
function serve(folder, lastModified = null) {
  const served = { folder };
  const server = createServer((req, res) => {
    folder = served.folder;
    let path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = join(folder, path);
    if (!file.startsWith(folder + sep) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const headers = { 'content-type': TYPES[extname(file)] || 'application/octet-stream' };
    if (lastModified) headers['last-modified'] = lastModified.toUTCString();
    res.writeHead(200, headers);
    res.end(readFileSync(file));
  });
  server.served = served;
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

test('the installable folder from a web server: manifest, icons, and the page kept offline', async () => {
  const folder = join(root, 'build-web/site');
  const server = await serve(folder);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const phone = await startBrowser(PHONE);
  try {
    const p = await phone.context.newPage();
    p.on('pageerror', (err) => console.error('page error:', err));
    await p.goto(url);
    await p.evaluate(() => window.radlot.ready);
    const manifest = await p.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const m = await (await fetch(link.href)).json();
      const icons = [];
      for (const icon of m.icons) {
        const r = await fetch(new URL(icon.src, link.href));
        const bytes = new Uint8Array(await r.arrayBuffer());
        icons.push({ sizes: icon.sizes, type: r.headers.get('content-type'), png: bytes[1] === 0x50 && bytes[2] === 0x4e });
      }
      return { start: m.start_url, display: m.display, name: m.short_name, icons };
    });
    assert.equal(manifest.start, './');
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.name, 'radlot');
    assert.deepEqual(manifest.icons.map((i) => [i.sizes, i.png]), [['192x192', true], ['512x512', true]]);

    // The worker takes the page over and keeps it.
    await p.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
    const kept = await p.evaluate(async () => {
      const names = (await caches.keys()).filter((n) => n.startsWith('radlot-'));
      const page = await caches.match('./');
      return { names, page: page ? (await page.text()).includes('radlot') : false };
    });
    assert.equal(kept.names.length, 1);
    assert.ok(kept.page);

    // Without the server the page still opens, and the program runs.
    await new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    });
    await p.reload();
    await p.evaluate(() => window.radlot.ready);
    await waitFor(p, 'STRYKTIPSET');
  } finally {
    server.close();
    await phone.close();
  }
});

// Two builds of the installable folder from the page, the second told apart
// by a mark in its page.
function twoBuilds() {
  const work = mkdtempSync(join(tmpdir(), 'radlot-web-site-'));
  const html = readFileSync(join(root, 'build-web/radlot.html'), 'utf8');
  const builds = [];
  for (const n of [1, 2]) {
    const page = join(work, `radlot-${n}.html`);
    writeFileSync(page, html.replace('<title>', `<meta name="radlot-build" content="${n}">\n<title>`));
    const out = join(work, `site-${n}`);
    execFileSync(process.execPath, [join(root, 'web/site.mjs'), page, out]);
    const cache = readFileSync(join(out, 'sw.js'), 'utf8').match(/const CACHE = '(radlot-[0-9a-f]+)'/)[1];
    builds.push({ folder: out, cache });
  }
  return { work, builds };
}

test('a new build reaches an installed page from a host that sends no cache headers and old files', async () => {
  const { work, builds } = twoBuilds();
  const month = new Date(Date.now() - 30 * 24 * 3600 * 1000);
  const server = await serve(builds[0].folder, month);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const phone = await startBrowser(PHONE);
  const build = (p) => p.evaluate(() => document.querySelector('meta[name="radlot-build"]').content);
  try {
    const p = await phone.context.newPage();
    await p.goto(url);
    await p.evaluate(() => window.radlot.ready);
    await p.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
    assert.equal(await build(p), '1');

    // The host gets the new build; the page is opened again with the network.
    server.served.folder = builds[1].folder;
    await p.reload();
    await p.evaluate(() => window.radlot.ready);
    // The new worker takes over with a cache of the new build's files.
    let names = [];
    for (let tries = 0; tries < 200 && names.join() !== builds[1].cache; ++tries) {
      await p.waitForTimeout(100);
      names = await p.evaluate(() => caches.keys());
    }
    assert.deepEqual(names, [builds[1].cache]);
    const cached = await p.evaluate(async (name) => {
      const cache = await caches.open(name);
      const marks = [];
      for (const file of ['./', 'index.html']) {
        const kept = await cache.match(file);
        marks.push(kept ? (await kept.text()).match(/name="radlot-build" content="(\d)"/)[1] : `no ${file} in ${(await cache.keys()).map((r) => r.url)}`);
      }
      return marks;
    }, builds[1].cache);
    assert.deepEqual(cached, ['2', '2']);
    // And the next opening shows it.
    await p.reload();
    await p.evaluate(() => window.radlot.ready);
    assert.equal(await build(p), '2');
  } finally {
    server.close();
    server.closeAllConnections();
    await phone.close();
    rmSync(work, { recursive: true, force: true });
  }
});

test('the single file from the disk names no manifest and registers no worker', async () => {
  const p = await browser.context.newPage();
  await p.goto(page_url);
  await p.evaluate(() => window.radlot.ready);
  assert.equal(await p.evaluate(() => document.querySelector('link[rel="manifest"]')), null);
  assert.ok(await p.evaluate(() => document.title.startsWith('radlot – ')));
  assert.ok(await p.evaluate(() => document.querySelector('link[rel="icon"]').href.startsWith('data:image/svg+xml')));
  await p.close();
});
