// The season in the browser edition: the export keeps the week's rows in the
// page's storage as `radlot export` keeps them in season/, and the Säsong
// panel under the screen shows what the season folder holds: the weeks
// settled as a table and as a chart of the running balance (SVG, with every
// figure also in the table for a screen reader), the weeks played and not yet
// settled, and a damaged line of the record named.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startBrowser, openRadlot, root, waitFor, keys, type } from './lib.mjs';

let browser;
let page;
const weekFile = readFileSync(join(root, 'doc/week.json'));  // Stryktipset draw 4876

before(async () => {
  browser = await startBrowser();
  page = await openRadlot(browser.context);
});

after(async () => {
  await browser.close();
});

async function noteSays(text) {
  await page.waitForFunction((t) => document.getElementById('note').textContent.includes(t), text,
    { timeout: 20000 });
}

async function seasonSays(text) {
  await page.waitForFunction((t) => document.getElementById('season-panel').textContent.includes(t), text,
    { timeout: 20000, polling: 50 }).catch(async () => {
    assert.fail(`the season's panel lacks "${text}"; it is\n${await page.textContent('#season-panel')}`);
  });
}

// A file of the page's storage, as the page keeps it (null when not there).
async function stored(path) {
  return page.evaluate(async (key) => {
    const db = await new Promise((resolve, reject) => {
      const req = indexedDB.open('/radlot');
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    const entry = await new Promise((resolve, reject) => {
      const req = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get(key);
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    db.close();
    return entry ? new TextDecoder().decode(entry.contents) : null;
  }, path);
}

// Puts a file in the page's storage as a tab of the page stores it.
async function store(path, text) {
  await page.evaluate(async ([key, content]) => {
    const db = await new Promise((resolve, reject) => {
      const req = indexedDB.open('/radlot');
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    await new Promise((resolve, reject) => {
      const tx = db.transaction(['FILE_DATA'], 'readwrite');
      tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100644,
                                        contents: new TextEncoder().encode(content) }, key);
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    });
    db.close();
  }, [path, text]);
}

test('the export keeps the week\'s rows in the page\'s storage, played and not yet settled', async () => {
  await waitFor(page, 'STRYKTIPSET');
  assert.equal(await page.isHidden('#season-panel'), true);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#week')]);
  await chooser.setFiles({ name: 'week.json', mimeType: 'application/json', buffer: weekFile });
  await noteSays('Veckan är inläst från week.json');
  await page.focus('#screen');
  await keys(page, 'F3', 'F1');
  await waitFor(page, 'Ange antal rader (2-1008):');
  await type(page, '12');
  await keys(page, 'Enter');
  await keys(page, 'F1', 'F2');
  await waitFor(page, 'Dragningar = ');
  const [dl] = await Promise.all([page.waitForEvent('download', { timeout: 20000 }), page.click('#export')]);
  assert.equal(dl.suggestedFilename(), 'stryktipset.txt');
  const exported = readFileSync(await dl.path(), 'latin1');
  await noteSays('Raderna sparas för säsongen (season/stryktipset-4876.txt).');
  await seasonSays('Spelade, ännu inte avgjorda: Stryktipset 4876');
  await seasonSays('Spelade veckor 1, avgjorda 0.');
  await page.focus('#screen');
  // Kept in the storage, byte for byte what was exported, and there after a reload.
  for (let i = 0; i < 100 && (await stored('/radlot/season/stryktipset-4876.txt')) === null; ++i)
    await page.waitForTimeout(100);
  assert.equal(await stored('/radlot/season/stryktipset-4876.txt'), exported);
  await page.reload();
  await page.evaluate(() => window.radlot.ready);
  await seasonSays('Spelade, ännu inte avgjorda: Stryktipset 4876');
});

test('the Säsong panel shows the weeks recorded: the table, the totals and the balance as a chart', async () => {
  const header = 'game\tdraw\tcloses\trows\tcost\tbest\t13\t12\t11\t10\twinnings\tpayouts\n';
  await store('/radlot/season/season.tsv', header +
    'stryktipset\t4869\t2026-07-04\t64\t64.00\t11\t0\t0\t2\t5\t1256.00\toperator\n' +
    'stryktipset\t4870\t2026-07-11\t96\t96.00\t9\t0\t0\t0\t0\t0.00\testimate\n' +
    'this line was mended by hand\n' +
    'europatipset\t4871\t2026-07-12\t32\t32.00\t10\t0\t0\t0\t1\t98.50\testimate\n');
  await page.reload();
  await page.evaluate(() => window.radlot.ready);
  await seasonSays('Spelade veckor 4, avgjorda 3.');
  // 1256 + 98.50 won on 64 + 96 + 32 kr: 1162.50 kr ahead.
  await seasonSays('Kostnad 192,00 kr, vinst 1\u00a0354,50 kr, saldo 1\u00a0162,50 kr');
  await seasonSays('season/season.tsv: line 4 cannot be read');
  await seasonSays('Spelade, ännu inte avgjorda: Stryktipset 4876');
  const rows = await page.$$eval('#season-table tbody tr',
    (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
  assert.deepEqual(rows.map((r) => [r[0], r[1], r[3], r[9], r[10]]), [
    ['Stryktipset 4869', '2026-07-04', '64,00', '1\u00a0256,00', '1\u00a0192,00'],
    ['Stryktipset 4870', '2026-07-11', '96,00', '0,00 (uppskattad)', '1\u00a0096,00'],
    ['Europatipset 4871', '2026-07-12', '32,00', '98,50 (uppskattad)', '1\u00a0162,50'],
  ]);
  // The chart: a bar per week, the zero line, the balances named for a screen reader.
  assert.equal(await page.$$eval('#season-chart svg .season-bar', (bars) => bars.length), 3);
  assert.equal(await page.$$eval('#season-chart svg .season-zero', (lines) => lines.length), 1);
  const label = await page.getAttribute('#season-chart svg', 'aria-label');
  assert.match(label, /Stryktipset 4869 1\s192,00 kr, Stryktipset 4870 1\s096,00 kr, Europatipset 4871 1\s162,50 kr/);
  assert.equal(await page.getAttribute('#season-chart svg', 'role'), 'img');
  const heights = await page.$$eval('#season-chart svg .season-bar', (bars) => bars.map((b) => Number(b.getAttribute('height'))));
  assert.ok(heights[0] > heights[1] && heights[2] > heights[1], heights.join(' '));
  // The record in the storage is as it was: reading never rewrites it.
  assert.match(await stored('/radlot/season/season.tsv'), /\nthis line was mended by hand\n/);
});

test('the operator\'s result file settles the week the export kept, with the real payouts', async () => {
  // The result of draw 4876, the week exported above: the real file's
  // outcomes and payouts with that draw's number.
  const result = JSON.parse(readFileSync(join(root, 'tests/data/operator/stryktipset-4969-result.json'), 'utf8'));
  result.result.drawNumber = 4876;
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#week')]);
  await chooser.setFiles({ name: 'stryktipset-4876-result.json', mimeType: 'application/json',
                           buffer: Buffer.from(JSON.stringify(result)) });
  await noteSays('Stryktipset 4876 är avgjord i säsongen med den verkliga utdelningen.');
  await seasonSays('Spelade veckor 4, avgjorda 4.');
  let record = null;
  for (let i = 0; i < 100 && !/\nstryktipset\t4876\t/.test(record ?? ''); ++i) {
    await page.waitForTimeout(100);
    record = await stored('/radlot/season/season.tsv');
  }
  // The week with its 12 rows and the operator's payouts; the damaged line kept in its place.
  assert.match(record, /\nstryktipset\t4876\t[0-9-]*\t12\t12\.00\t[0-9]+(\t[0-9]+){4}\t[0-9]+\.[0-9]{2}\toperator\n/);
  assert.match(record, /\nthis line was mended by hand\n/);
  await page.focus('#screen');
});
