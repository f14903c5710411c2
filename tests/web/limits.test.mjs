// Files chosen for "Läs veckan…" and "Läs odds…" that are larger than the
// commands read: refused with the native program's own words and its own
// limits, with 24 unsaved rows on the screen that stay, and the program
// still working (a file of 1.2 GB is never read whole into the page, nor
// one chosen for "Öppna play1.pl1…").
// RADLOT_BIN names the native program whose words the page's are.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync, ftruncateSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startBrowser, openRadlot, root, screenText, waitFor, waitGone, keys, type } from './lib.mjs';

const bin = process.env.RADLOT_BIN;
const needs = { skip: bin ? false : 'RADLOT_BIN (the native radlot) is not given' };
const work = mkdtempSync(join(tmpdir(), 'radlot-web-limits-'));
const MiB = 1 << 20;
let browser;
let page;
const errors = [];

before(async () => {
  browser = await startBrowser();
  page = await openRadlot(browser.context);
  page.on('pageerror', (err) => errors.push(String(err)));
});

after(async () => {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
});

// A file of `size` bytes: `text` at its start, then blanks (or, past 64 MB,
// a hole that takes no room on the disk).
function fileOf(name, text, size) {
  const path = join(work, name);
  if (size > 64 * MiB) {
    const fd = openSync(path, 'w');
    ftruncateSync(fd, size);
    closeSync(fd);
  } else {
    writeFileSync(path, Buffer.concat([Buffer.from(text), Buffer.alloc(size - Buffer.byteLength(text), 0x20)]));
  }
  return path;
}

// What the native program says of the file, after "radlot: NAME: ".
function nativeSays(command, path, name) {
  const folder = mkdtempSync(join(work, 'native-'));
  try {
    execFileSync(bin, [command, path], { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
    return null;
  } catch (err) {
    const said = err.stderr.toString('utf8').trim();
    const head = `radlot: ${path}: `;
    assert.ok(said.startsWith(head), said);
    assert.equal(err.status, 1, said);
    return `${name}: ${said.slice(head.length)}`;
  }
}

async function choose(button, path) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click(button)]);
  await chooser.setFiles(path);
  await page.focus('#screen');
}

async function noteSays(test_) {
  await page.waitForFunction((t) => document.getElementById('note').textContent.startsWith(t), test_,
    { timeout: 30000 }).catch(async () => assert.fail(`the note is "${await page.textContent('#note')}"`));
  return page.textContent('#note');
}

async function rowCountSaved() {
  const [dl] = await Promise.all([page.waitForEvent('download', { timeout: 20000 }), page.click('#save')]);
  const path = join(work, 'saved.pl1');
  await dl.saveAs(path);
  await page.focus('#screen');
  return readFileSync(path).readInt16LE(0);
}

test('a file larger than the commands read is refused in their words; the rows stay, the program goes on', needs, async () => {
  await waitFor(page, 'STRYKTIPSET');
  await keys(page, 'F3', 'F1');
  await waitFor(page, 'Ange antal rader (2-1008):');
  await type(page, '24');
  await keys(page, 'Enter', 'F1', 'F2');
  await waitFor(page, 'Dragningar = ');
  await waitGone(page, 'ESC:Avbryt');
  const week = readFileSync(join(root, 'doc/week.json'), 'utf8');
  const odds = ['Match;1;X;2'];
  for (let m = 1; m <= 13; ++m) odds.push(`Lag ${m} - Lag ${m + 13};20%;30%;50%`);
  const cases = [
    // [button, command, name, content, size]
    ['#week', 'week', 'enorm.json', week, 1200 * 1000 * 1000],
    ['#week', 'week', 'stor.json', week, 4 * MiB + 1],
    ['#odds', 'odds', 'enorm.csv', odds.join('\n') + '\n', 1200 * 1000 * 1000],
    ['#odds', 'odds', 'stor.csv', odds.join('\n') + '\n', MiB + 1],
  ];
  for (const [button, command, name, content, size] of cases) {
    const path = fileOf(name, content, size);
    const words = nativeSays(command, path, name);
    assert.match(words, /: too large for (a draw|an odds) file$/);
    const before_ = await screenText(page);
    await choose(button, path);
    assert.equal(await noteSays(name + ':'), words + '; inget ändrat.');
    assert.equal(await screenText(page), before_, name);
    rmSync(path);
  }
  // Of a row file only its head is read, as at the start: 1.2 GB of zeros is
  // no play1.pl1.
  const zeros = fileOf('enorm.pl1', '', 1200 * 1000 * 1000);
  await choose('#open', zeros);
  assert.equal(await noteSays('enorm.pl1'), 'enorm.pl1 är ingen play1.pl1 som programmet kan läsa; inget ändrat.');
  rmSync(zeros);
  assert.equal(await rowCountSaved(), 24);

  // A draw file of exactly the limit is read, as natively.
  const path = fileOf('lagom.json', week, 4 * MiB);
  assert.equal(nativeSays('week', path, 'lagom.json'), null);
  await choose('#week', path);
  await noteSays('Veckan är inläst från lagom.json');
  await page.waitForFunction(() => window.radlot.screen()[23].startsWith("'1' = 5.5±1  'X' = 3.5±1  '2' = 4±1"));

  // Keys still reach the program, and J saves the 24 rows.
  await keys(page, 'F4', 'F2');
  await waitFor(page, 'Skall data sparas (J/N)?');
  await keys(page, 'j');
  await page.waitForSelector('#end', { state: 'visible', timeout: 30000 });
  assert.equal(await page.textContent('#end-text'), 'radlot har avslutats.');
  assert.deepEqual(errors, []);
});
