// The week in the browser edition: "Läs veckan…" reads the operator's draw
// file as `radlot week` does, and the panel beside the screen shows, as text
// in the page, the week's table and what the system on the screen is worth,
// worked out again after every draw and every change, against the native
// program's own figures. RADLOT_BIN names the native program.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startBrowser, openRadlot, root, screen, screenText, waitFor, keys, type } from './lib.mjs';

let browser;
let page;
const work = mkdtempSync(join(tmpdir(), 'radlot-web-week-'));
const weekFile = readFileSync(join(root, 'doc/week.json'));
const bin = process.env.RADLOT_BIN;
// The figures are compared with the native program's: without it, nothing here runs.
const needs = { skip: bin ? false : 'RADLOT_BIN (the native radlot) is not given' };

before(async () => {
  browser = await startBrowser();
  page = await openRadlot(browser.context);
});

after(async () => {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
});

async function chooseWeek(name, bytes) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#week')]);
  await chooser.setFiles({ name, mimeType: 'application/json', buffer: bytes });
}

async function noteSays(text) {
  await page.waitForFunction((t) => document.getElementById('note').textContent.includes(t), text,
    { timeout: 20000 });
}

async function panel() {
  return page.textContent('#week-text');
}

// Waits until the panel's text holds `text`, and gives the whole text.
async function panelSays(text) {
  await page.waitForFunction((t) => document.getElementById('week-text').textContent.includes(t), text,
    { timeout: 60000, polling: 50 }).catch(async () => {
    assert.fail(`the panel lacks "${text}"; it is\n${await panel()}`);
  });
  return panel();
}

async function line24() {
  return (await screen(page))[23];
}

// The native program in a folder of its own, with the week and maybe rows.
function native(args, files = {}) {
  const folder = mkdtempSync(join(work, 'native-'));
  writeFileSync(join(folder, 'week.json'), weekFile);
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(folder, name), bytes);
  return execFileSync(bin, args, { cwd: folder }).toString('utf8');
}

async function saveRows() {
  const [dl] = await Promise.all([page.waitForEvent('download', { timeout: 20000 }), page.click('#save')]);
  const path = join(work, 'play1.pl1');
  await dl.saveAs(path);
  await page.focus('#screen');  // the keys go to the screen again, not to the button
  return readFileSync(path);
}

test('the week from the draw file: the odds, the targets and the week\'s table as text beside the screen', needs, async () => {
  await waitFor(page, 'STRYKTIPSET');
  assert.equal(await page.isHidden('#week-panel'), true);
  await chooseWeek('week.json', weekFile);
  await noteSays('Veckan är inläst från week.json');
  await page.waitForFunction(() => window.radlot.screen()[23].startsWith("'1' = 5.5±1  'X' = 3.5±1  '2' = 4±1"));
  const text = await panelSays('Stryktipset omgång 4876 från week.json');
  // The 13 lines of the table are those `radlot week` prints.
  const printed = native(['week', 'week.json']).split('\n').filter((l) => /^ ?\d+  /.test(l));
  assert.equal(printed.length, 13);
  for (const l of printed) assert.ok(text.includes(l + '\n'), `the panel lacks\n${l}\nit is\n${text}`);
  assert.ok(text.includes('Inget värde: dra raderna först.'), text);
  // Text in the page: a region a screen reader names, that the user can select.
  assert.equal(await page.getAttribute('#week-panel', 'aria-label'), 'Veckan och systemets värde');
  assert.notEqual(await page.evaluate(() => getComputedStyle(document.getElementById('week-text')).userSelect), 'none');
  assert.equal(await page.isVisible('#week-text'), true);
});

test('the worth follows every draw and every change, as radlot worth gives it', needs, async () => {
  await keys(page, 'F3', 'F1');
  await waitFor(page, 'Ange antal rader (2-1008):');
  await type(page, '24');
  await keys(page, 'Enter');
  await keys(page, 'F1', 'F2');
  await waitFor(page, 'Dragningar = ');
  let text = await panelSays('Systemet på skärmen: 24 hela rader');
  const expected = (rows) => JSON.parse(native(['worth', '--week', 'week.json', '--json'], { 'play1.pl1': rows }));
  const shown = (t) => Number(t.match(/Väntad återbetalning (\d+\.\d\d) kr/)[1]);
  let worth = expected(await saveRows());
  assert.equal(worth.rows, 24);
  assert.ok(Math.abs(shown(text) - worth.expectedReturn) <= 0.005, `${shown(text)} vs ${worth.expectedReturn}`);
  assert.ok(text.includes('Kostnad 24.00 kr'), text);
  const first = text;

  // The rows emptied: nothing to weigh; drawn again: their own worth.
  await keys(page, 'F1');
  await waitFor(page, 'F1:Markör-match');
  await keys(page, 'F4');
  await panelSays('0 hela rader (24 med tomma rutor räknas inte)');
  // A draw is seeded from the clock's seconds: within the same second it
  // would give the same rows again.
  await page.waitForTimeout(1100);
  await keys(page, 'F1', 'F2');
  text = await panelSays('Systemet på skärmen: 24 hela rader');
  worth = expected(await saveRows());
  assert.ok(Math.abs(shown(text) - worth.expectedReturn) <= 0.005, `${shown(text)} vs ${worth.expectedReturn}`);
  assert.notEqual(text, first, 'new rows, new figures');
  assert.match(await line24(), /'1' = 5\.5±1/);
});

test('a draw file the reader refuses changes nothing and is named', needs, async () => {
  const before_ = await panel();
  const screenBefore = await screenText(page);
  await chooseWeek('trasig.json', Buffer.from('{"draws": []}'));
  await noteSays('trasig.json: no open draw');
  assert.match(await page.textContent('#note'), /inget ändrat/);
  assert.equal(await panel(), before_);
  assert.equal(await screenText(page), screenBefore);
});

test('the export names the week\'s game while the rows hold its odds', needs, async () => {
  const europa = Buffer.from(weekFile.toString('utf8').replace('"Stryktipset"', '"Europatipset"'));
  await chooseWeek('europa.json', europa);
  await panelSays('Europatipset omgång 4876 från europa.json');
  const [dl] = await Promise.all([page.waitForEvent('download', { timeout: 20000 }), page.click('#export')]);
  assert.equal(dl.suggestedFilename(), 'europatipset.txt');
  const path = join(work, 'upload.txt');
  await dl.saveAs(path);
  const upload = readFileSync(path, 'latin1');
  assert.ok(upload.startsWith('Europatipset\nE,'), upload.slice(0, 40));
  assert.equal(upload.split('\n').filter((l) => l.startsWith('E,')).length, 24);
});

test('the operator\'s result file settles the rows on the screen, as radlot correct --week does', needs, async () => {
  const resultFile = readFileSync(join(root, 'tests/data/operator/stryktipset-4969-result.json'));
  await chooseWeek('stryktipset-4969-result.json', resultFile);
  await noteSays('Resultatet är inläst från stryktipset-4969-result.json');
  const text = await panelSays('Resultat för Stryktipset omgång 4969 från stryktipset-4969-result.json');
  // The week of another draw is no longer shown beside it.
  assert.ok(!text.includes('omgång 4876'), text);
  const [dl] = await Promise.all([page.waitForEvent('download', { timeout: 20000 }), page.click('#export')]);
  const path = join(work, 'settled.txt');
  await dl.saveAs(path);
  await page.focus('#screen');
  const printed = native(['correct', '--week', 'result.json', 'rows.txt'],
    { 'result.json': resultFile, 'rows.txt': readFileSync(path) });
  const winnings = printed.match(/^Winnings: (\d+\.\d\d) kr on 24 rows/m);
  assert.ok(winnings, printed);
  assert.ok(text.includes(`Vinst ${winnings[1]} kr med den verkliga utdelningen`), `${printed}\n${text}`);
  for (const right of [13, 12, 11, 10]) {
    const rows = printed.match(new RegExp(`^${right} rätt: (\\d+)$`, 'm'))[1];
    assert.match(text, new RegExp(`^ *${right} +${rows} `, 'm'), text);
  }
  // An R-system whose singles are right: its best row has at least 11
  // right, and the panel's winnings are the native program's to the öre.
  const folder = mkdtempSync(join(work, 'rsystem-'));
  execFileSync(bin, ['rsystem', '7', '1X2,1X2,1X2,1X2,1X2,1X2,1X2,1,1,2,2,1,X'], { cwd: folder });
  const rows = readFileSync(join(folder, 'play1.pl1'));
  writeFileSync(join(folder, 'result.json'), resultFile);
  const settled = execFileSync(bin, ['correct', '--week', 'result.json'], { cwd: folder }).toString('utf8');
  const won = settled.match(/^Winnings: (\d+\.\d\d) kr on 36 rows/m);
  assert.ok(won && Number(won[1]) >= 383, settled);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#open')]);
  await chooser.setFiles({ name: 'play1.pl1', mimeType: 'application/octet-stream', buffer: rows });
  await waitFor(page, 'Ändringarna är inte sparade. Öppna ändå (J/N)?');
  await keys(page, 'j');
  await panelSays(`Vinst ${won[1]} kr med den verkliga utdelningen`);

  // A result not yet final is named and changes nothing.
  const before_ = await panel();
  const open = JSON.parse(resultFile.toString('utf8'));
  open.result.distribution = [];
  await chooseWeek('inte-klar.json', Buffer.from(JSON.stringify(open)));
  await noteSays('inte-klar.json: resultatet är inte klart: no distribution of the winnings; inget rättat.');
  assert.equal(await panel(), before_);
});
