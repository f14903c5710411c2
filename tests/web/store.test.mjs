// The browser's storage shared and failing: two tabs of the page that both
// save play1.pl1, a storage whose writes abort or never answer, a browser
// with no storage to be had, and a damaged play1.pl1 in the storage. Run by
// the test command (tests/web/run.sh).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startBrowser, openRadlot, page_url, screenText, waitFor, waitGone, keys, type } from './lib.mjs';

const CHANGED = 'play1.pl1 har ändrats av ett annat program. Skriva över den (J/N)?';
const OFFER = 'finns i play1.sav. Ta det (J/N)?';

// The row count a play1.pl1 holds: its first 16-bit number.
function rowCount(bytes) {
  return bytes.readInt16LE(0);
}

async function saved(dl) {
  const folder = mkdtempSync(join(tmpdir(), 'radlot-web-store-'));
  try {
    const path = join(folder, 'file');
    await dl.saveAs(path);
    return { name: dl.suggestedFilename(), bytes: readFileSync(path) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Keys that end in a download: its name and bytes.
async function downloadAfter(page, action) {
  const wait = page.waitForEvent('download', { timeout: 30000 });
  await action();
  return saved(await wait);
}

// A system of n rows drawn: a change not saved.
async function drawRows(page, n) {
  await keys(page, 'F3', 'F1');
  await waitFor(page, 'Ange antal rader (2-1008):');
  await type(page, String(n));
  await keys(page, 'Enter');
  await waitGone(page, 'Ange antal rader');
  await keys(page, 'F1', 'F2');
  await waitFor(page, 'Dragningar = ');
  await waitGone(page, 'ESC:Avbryt');
}

async function askSave(page) {
  await keys(page, 'F4', 'F2');
  await waitFor(page, 'Skall data sparas (J/N)?');
}

async function ended(page) {
  await page.waitForSelector('#end', { state: 'visible', timeout: 30000 });
}

// The row count of the system on the screen, as the page's save button gives it.
async function rowsShown(page) {
  await waitFor(page, 'STRYKTIPSET');
  const dl = await downloadAfter(page, () => page.click('#save'));
  return rowCount(dl.bytes);
}

// Tab A saves 12 rows while tab B, open since before, holds 36: B is asked.
// N keeps A's file, offers B's system as a download and as the recovery file
// the next start offers; J writes over A's file.
for (const answer of ['n', 'j']) {
  test(`two tabs save in turn; the second is asked and answers ${answer.toUpperCase()}`, async () => {
    const browser = await startBrowser();
    try {
      const a = await openRadlot(browser.context);
      const b = await openRadlot(browser.context);
      await drawRows(a, 12);
      await drawRows(b, 36);
      await askSave(a);
      await keys(a, 'j');
      await ended(a);

      await askSave(b);
      await keys(b, 'j');
      await waitFor(b, CHANGED);
      if (answer === 'n') {
        await keys(b, 'n');
        await waitFor(b, 'Systemet sparades i play1.sav.');
        const kept = await downloadAfter(b, () => keys(b, 'Space'));
        assert.equal(kept.name, 'play1.sav');
        assert.equal(rowCount(kept.bytes), 36);
      } else {
        await keys(b, 'j');
      }
      await ended(b);

      // The next start: with N, A's rows and the offer of B's; with J, B's rows.
      const c = await openRadlot(browser.context);
      if (answer === 'n') {
        await waitFor(c, OFFER);
        await keys(c, 'n');
        assert.equal(await rowsShown(c), 12);
        await c.reload();
        await c.evaluate(() => window.radlot.ready);
        await waitFor(c, OFFER);
        await keys(c, 'j');
        await waitFor(c, 'Systemet i play1.sav är nu play1.pl1');
        await keys(c, 'Escape');
        assert.equal(await rowsShown(c), 36);
      } else {
        assert.equal(await rowsShown(c), 36);
        assert.doesNotMatch(await screenText(c), /play1\.sav/);
      }
    } finally {
      await browser.close();
    }
  });
}

// Another tab's save that lands between this tab's check and its write back:
// when window.raceWith holds a play1.pl1's bytes, the next write of the
// storage is preceded by that file's, stored as a tab of the page stores it.
async function withRacingTab(context) {
  await context.addInitScript(() => {
    window.raceWith = null;
    const transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (names, mode, ...rest) {
      if (mode === 'readwrite' && window.raceWith !== null) {
        const theirs = transaction.call(this, names, mode, ...rest);
        const entry = { timestamp: new Date(), mode: 0o100644, contents: Uint8Array.from(window.raceWith) };
        theirs.objectStore(names[0] || names).put(entry, '/radlot/play1.pl1');
        window.raceWith = null;
      }
      return transaction.call(this, names, mode, ...rest);
    };
  });
}

test('a save by another tab between this one\'s check and its write back stays; this one\'s is offered', async () => {
  const browser = await startBrowser();
  try {
    await withRacingTab(browser.context);
    const page = await openRadlot(browser.context);
    await drawRows(page, 36);
    const theirs = await rowFile(page, 12);
    await page.evaluate((bytes) => { window.raceWith = bytes; }, Array.from(theirs));
    await askSave(page);
    const mine = await downloadAfter(page, () => keys(page, 'j'));
    assert.equal(mine.name, 'play1.pl1');
    assert.equal(rowCount(mine.bytes), 36);
    await ended(page);
    assert.match(await noteText(page), /^play1\.pl1 sparades samtidigt av en annan flik och behålls; /);
    assert.equal(await rowsShown(await openRadlot(browser.context)), 12);
  } finally {
    await browser.close();
  }
});

// The storage fails while window.storeFault says so: 'abort', every write
// aborts as on a full disk (its requests succeed, then the transaction
// aborts); 'silent', no write ever answers; 'abort-reads', every read aborts.
async function withFaultyStore(context, from = null) {
  await context.addInitScript((first) => {
    window.storeFault = first;
    const transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (names, mode, ...rest) {
      const fault = window.storeFault;
      if (fault === null || (mode === 'readwrite') === (fault === 'abort-reads'))
        return transaction.call(this, names, mode, ...rest);
      if (fault === 'silent') {
        const request = {};
        const store = { put: () => request, delete: () => request, get: () => request };
        return { objectStore: () => store, abort() {} };
      }
      const tx = transaction.call(this, names, mode, ...rest);
      const store = tx.objectStore(names[0] || names);
      for (const name of ['put', 'delete', 'get', 'getAll', 'getAllKeys']) {
        const make = store[name].bind(store);
        store[name] = (...args) => {
          const req = make(...args);
          req.addEventListener('success', () => tx.abort());
          return req;
        };
      }
      tx.objectStore = () => store;
      return tx;
    };
  }, from);
}

// A play1.pl1 of n rows, as the page's save button gives it with n or more
// rows on the screen: its row count set to n (the rows after it are not read).
async function rowFile(page, n) {
  const dl = await downloadAfter(page, () => page.click('#save'));
  const bytes = Buffer.from(dl.bytes);
  bytes.writeInt16LE(n, 0);
  await page.focus('#screen');  // keys go to the screen again, not to the button
  return bytes;
}

// Opens a play1.pl1 from disk with the page's button, past the question
// about the changes on the screen.
async function openRows(page, bytes) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#open')]);
  await chooser.setFiles({ name: 'play1.pl1', mimeType: 'application/octet-stream', buffer: bytes });
  await waitFor(page, 'Ändringarna är inte sparade. Öppna ändå (J/N)?');
  await keys(page, 'j');
}

async function noteText(page) {
  return page.textContent('#note');
}

for (const fault of ['abort', 'silent']) {
  test(`a storage whose writes ${fault === 'abort' ? 'abort' : 'never answer'}: shown, offered, keys still work`, async () => {
    const browser = await startBrowser();
    try {
      await withFaultyStore(browser.context);
      const page = await openRadlot(browser.context);
      await drawRows(page, 24);
      const file = await rowFile(page, 20);
      await page.evaluate((f) => { window.storeFault = f; }, fault);

      // A play1.pl1 opened from disk is not kept by the storage: the page
      // says so, offers it, and the program goes on taking keys.
      const first = await downloadAfter(page, () => openRows(page, file));
      assert.equal(first.name, 'play1.pl1');
      assert.equal(rowCount(first.bytes), 20);
      assert.match(await noteText(page), /^play1\.pl1 kunde inte sparas i webbläsaren \(.+\); filen hämtas i stället\.$/);
      await drawRows(page, 30);

      // At the end, J: the save is offered, and the program ends.
      await askSave(page);
      const last = await downloadAfter(page, () => keys(page, 'j'));
      assert.equal(last.name, 'play1.pl1');
      assert.equal(rowCount(last.bytes), 30);
      await ended(page);
      assert.match(await noteText(page), /^play1\.pl1 kunde inte sparas i webbläsaren/);
      assert.equal(await page.textContent('#end-text'), 'radlot har avslutats.');
    } finally {
      await browser.close();
    }
  });
}

test('once the storage works again, it keeps what it failed to keep', async () => {
  const browser = await startBrowser();
  try {
    await withFaultyStore(browser.context);
    const page = await openRadlot(browser.context);
    await drawRows(page, 24);
    const file = await rowFile(page, 20);
    await page.evaluate(() => { window.storeFault = 'abort'; });
    await downloadAfter(page, () => openRows(page, file));
    await page.evaluate(() => { window.storeFault = null; });
    // A menu opened: its wait for a key writes back (the note holds until
    // the next key).
    await keys(page, 'F4');
    await waitFor(page, 'ESC:Stäng fönster');
    await page.waitForFunction(() => document.getElementById('note').textContent === 'Webbläsaren sparar filerna igen.');
    await keys(page, 'Escape');
    await page.reload();
    await page.evaluate(() => window.radlot.ready);
    assert.equal(await rowsShown(page), 20);
  } finally {
    await browser.close();
  }
});

test('a storage that cannot be read at the start: said so, and the program works without it', async () => {
  const browser = await startBrowser();
  try {
    await withFaultyStore(browser.context, 'abort-reads');
    const page = await openRadlot(browser.context);
    assert.match(await noteText(page),
      /^Webbläsarens lagring kunde inte läsas \(.+\): play1\.pl1 finns bara tills sidan stängs\.$/);
    await drawRows(page, 12);
    await askSave(page);
    await keys(page, 'j');
    await ended(page);
  } finally {
    await browser.close();
  }
});

// Whether leaving the page (closing the tab, reloading it) asks first.
async function leavingAsks(page) {
  return page.evaluate(() => {
    const e = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(e);
    return e.defaultPrevented;
  });
}

// A browser without a storage to be had, each way it can lack one.
const NO_STORE = {
  'throws': () => Object.defineProperty(window, 'indexedDB', {
    get() { throw new DOMException('nicht erlaubt', 'SecurityError'); }, configurable: true,
  }),
  'is missing': () => Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }),
  'throws at the opening': () => {
    IDBFactory.prototype.open = () => { throw new DOMException('nicht erlaubt', 'InvalidStateError'); };
  },
  'fails to open': () => {
    IDBFactory.prototype.open = () => {
      const req = { error: new DOMException('kaputt', 'UnknownError') };
      setTimeout(() => req.onerror && req.onerror({ preventDefault() {} }), 10);
      return req;
    };
  },
  'never answers': () => {
    IDBFactory.prototype.open = () => ({});
  },
};

for (const [how, lack] of Object.entries(NO_STORE)) {
  test(`a storage that ${how}: the page starts, says so, and J downloads the rows it cannot keep`, async (t) => {
    const browser = await startBrowser();
    try {
      await browser.context.addInitScript(lack);
      const page = await browser.context.newPage();
      const errors = [];
      page.on('pageerror', (err) => errors.push(String(err)));
      const start = Date.now();
      await page.goto(page_url);
      if (how === 'never answers') {
        // Not a blank screen meanwhile: the screen and the note say what it waits for.
        await page.waitForFunction(() => window.radlot.screen()[12].includes('Väntar på webbläsarens lagring'));
        assert.equal(await noteText(page), 'Väntar på webbläsarens lagring.');
      }
      await page.evaluate(() => window.radlot.ready);
      t.diagnostic(`the first screen after ${Date.now() - start} ms`);
      await waitFor(page, 'STRYKTIPSET');
      assert.match(await noteText(page), /^Webbläsar(en sparar inga filer här|ens lagring kunde inte läsas \(.+\)): play1\.pl1 finns bara tills sidan stängs\.$/);
      await drawRows(page, 24);
      assert.equal(await leavingAsks(page), true);
      await askSave(page);
      const kept = await downloadAfter(page, () => keys(page, 'j'));
      assert.equal(kept.name, 'play1.pl1');
      assert.equal(rowCount(kept.bytes), 24);
      await ended(page);
      assert.equal(await noteText(page), 'play1.pl1 kunde inte sparas i webbläsaren (ingen lagring); filen hämtas i stället.');
      // The rows are in a download only: leaving still asks.
      assert.equal(await leavingAsks(page), true);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
}

// play1.pl1 as stored by the page: its entry in the storage.
async function store(page, key, entry) {
  await page.evaluate(([k, e]) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/radlot');
    open.onsuccess = () => {
      const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
      const value = { timestamp: new Date(), mode: e.mode, contents: e.contents && Uint8Array.from(e.contents) };
      if (!e.contents) delete value.contents;
      tx.objectStore('FILE_DATA').put(value, k);
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onabort = () => reject(tx.error);
    };
    open.onerror = () => reject(open.error);
  }), [key, entry]);
}

async function storedKeys(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/radlot');
    open.onsuccess = () => {
      const req = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA').getAllKeys();
      req.onsuccess = () => { open.result.close(); resolve(req.result); };
      req.onerror = () => reject(req.error);
    };
    open.onerror = () => reject(open.error);
  }));
}

test('a damaged play1.pl1 in the storage: offered as a download, and a start without it that keeps it aside', async () => {
  const browser = await startBrowser();
  try {
    const page = await openRadlot(browser.context);
    await waitFor(page, 'STRYKTIPSET');
    const good = await rowFile(page, 12);
    const damaged = [
      // [what, entry, the name it is kept under]
      ['a row count of 0', { mode: 0o100644, contents: Array.from(good).map((b, i) => (i < 2 ? 0 : b)) }, 'play1-skadad.pl1'],
      ['three bytes', { mode: 0o100644, contents: [1, 2, 3] }, 'play1-skadad-2.pl1'],
      ['a folder', { mode: 0o40755 }, 'play1-skadad-3.pl1'],
    ];
    for (const [what, entry, aside] of damaged) {
      await store(page, '/radlot/play1.pl1', entry);
      await page.reload();
      await page.evaluate(() => window.radlot.ready);
      await waitFor(page, 'Systemfel nummer 10');
      await ended(page);
      assert.match(await page.textContent('#aside-text'), new RegExp(`^play1\\.pl1 i webbläsaren kan inte läsas\\..* som ${aside.replace('.', '\\.')}\\.$`), what);
      if (entry.contents) {
        const dl = await downloadAfter(page, () => page.click('#aside-get'));
        assert.equal(dl.name, aside, what);
        assert.deepEqual(Array.from(dl.bytes), entry.contents, what);
      } else {
        assert.equal(await page.isHidden('#aside-get'), true, what);
      }
      // Starting anew gives the same error while the file is there.
      await Promise.all([page.waitForEvent('load'), page.click('#restart')]);
      await page.evaluate(() => window.radlot.ready);
      await waitFor(page, 'Systemfel nummer 10');
      await ended(page);
      await Promise.all([page.waitForEvent('load'), page.click('#aside-start')]);
      await page.evaluate(() => window.radlot.ready);
      await waitFor(page, 'STRYKTIPSET');
      assert.doesNotMatch(await screenText(page), /Systemfel/, what);
      const keys_ = await storedKeys(page);
      assert.ok(keys_.includes('/radlot/' + aside), `${what}: ${keys_}`);
      assert.ok(!keys_.includes('/radlot/play1.pl1'), `${what}: ${keys_}`);
    }
    // The empty system is saved as usual.
    await drawRows(page, 30);
    await askSave(page);
    await keys(page, 'j');
    await ended(page);
    assert.equal(await rowsShown(await openRadlot(browser.context)), 30);
  } finally {
    await browser.close();
  }
});
