// Takes the screenshot of the browser edition's Säsong panel in Debian's
// chromium: a season of five weeks put in the page's storage as the commands
// record it (season/season.tsv), and a week played and not yet settled.
// Usage: node tools/web_season_screenshot.mjs SEASON.png (scripts/screenshot-web)
import { startBrowser, openRadlot, waitFor } from '../tests/web/lib.mjs';

const [out] = process.argv.slice(2);

const RECORD = 'game\tdraw\tcloses\trows\tcost\tbest\t13\t12\t11\t10\twinnings\tpayouts\n' +
  'stryktipset\t4969\t2026-09-05\t64\t64.00\t9\t0\t0\t0\t0\t0.00\toperator\n' +
  'stryktipset\t4970\t2026-09-12\t96\t96.00\t9\t0\t0\t0\t0\t0.00\toperator\n' +
  'europatipset\t4876\t2026-09-13\t32\t32.00\t10\t0\t0\t0\t1\t98.50\testimate\n' +
  'stryktipset\t4971\t2026-09-19\t128\t128.00\t11\t0\t0\t2\t6\t1354.00\toperator\n' +
  'stryktipset\t4972\t2026-09-26\t64\t64.00\t9\t0\t0\t0\t0\t0.00\toperator\n';
const COPY = 'Stryktipset\nE,1,X,2,1,1,X,2,1,1,1,X,2,1\nE,1,X,2,1,1,X,2,1,1,1,X,2,2\n';

async function put(page, files) {
  await page.evaluate(async (entries) => {
    const db = await new Promise((resolve, reject) => {
      const req = indexedDB.open('/radlot');
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    await new Promise((resolve, reject) => {
      const tx = db.transaction(['FILE_DATA'], 'readwrite');
      for (const [key, text] of entries)
        tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100644,
                                          contents: new TextEncoder().encode(text) }, key);
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    });
    db.close();
  }, files);
}

const browser = await startBrowser();
try {
  const page = await openRadlot(browser.context);
  await waitFor(page, 'STRYKTIPSET');
  await put(page, [['/radlot/season/season.tsv', RECORD], ['/radlot/season/stryktipset-4973.txt', COPY]]);
  await page.reload();
  await page.evaluate(() => window.radlot.ready);
  await page.setViewportSize({ width: 900, height: 720 });
  await page.waitForSelector('#season-chart svg');
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await page.locator('#season-panel').screenshot({ path: out });
} finally {
  await browser.close();
}
