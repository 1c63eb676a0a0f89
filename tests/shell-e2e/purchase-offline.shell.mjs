// A purchase voucher posted by the owner in the real shell under Xvfb with the cloud stopped: a
// demo supplier's bill for a stocked item, "Purchase posted", the purchase list showing it with its
// total, the voucher opened with its line; the cloud started again on its data holds the bill
// exactly once and the item's stock is raised exactly once. Before the cut, the demo's purchase
// order and goods receipt are opened and their print layouts photographed as the print dialog
// receives them.
// Run by scripts/suites/54-counter-shell.sh.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeHome, removeHome, sleep, startShell, LOCAL_ORIGIN } from './lib.mjs';
import { startCloud } from './cloud.mjs';
import { inPage, loadEngine } from './localFirstProbe.mjs';
import { DEMO_OWNER, click, element, screenshot, settledAt, submitPassword, type, until } from './signedInShell.mjs';
import { ORG, clickButton, cloudStockRow, deviceOutbox, ownerCloudGet, photograph } from './counterShell.mjs';

const SUGAR = 'demo-item-04-loose-sugar';
const BILL = 'MF-OFF-7731';
const SUPPLIER = 'Mehta Foods';
// 5 kg at ₹40 with 5 % GST on the line: ₹200 + ₹10.
const TOTAL_PAISE = '21000';

/** The cloud as the owner reads it: the sugar's stock and the purchases carrying the test's bill. */
async function ownerReads(cloud) {
  const get = await ownerCloudGet(cloud);
  return {
    async stock() {
      return Number((await cloudStockRow(get, SUGAR)).quantity);
    },
    async bills() {
      const page = await get('/api/v1/shop/purchases?limit=100');
      return (page.items ?? page.rows ?? page).filter((p) => p.billNumber === BILL);
    },
  };
}

const pageText = (shell) => shell.execute('return document.body.innerText;');
const pageHas = (shell, text) => shell.execute('return document.body.innerText.includes(arguments[0]) || null;', [text]);

async function shows(shell, text, failureShot, timeoutMs = 30000) {
  try {
    return await until(`"${text}"`, () => pageHas(shell, text), timeoutMs);
  } catch (error) {
    await screenshot(shell, failureShot);
    throw new Error(`${error.message}; the page read: ${(await pageText(shell)).slice(0, 800)}`);
  }
}

/** Picks an option of a select by its text, as a change the page's own handler sees. */
const choose = (shell, selector, label) =>
  until(`"${label}" in ${selector}`, () => shell.execute(`const select = document.querySelector(arguments[0]);
    const option = select && [...select.options].find((o) => o.textContent.trim().startsWith(arguments[1]));
    if (!option) return null;
    const set = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
    set.call(select, option.value);
    select.dispatchEvent(new Event('change', { bubbles: true }));
    return true;`, [selector, label]), 20000);

/**
 * "Print / PDF" clicked with the print dialog replaced by a probe that keeps the page as the
 * dialog would take it; that page is then shown with its print rules applied to the screen and
 * photographed at both sizes. Answers the class the body had and the element lifted for print.
 */
async function photographPrint(shell, name) {
  await shell.execute(`window.__kxPrinted = null;
    window.print = () => {
      window.__kxPrinted = {
        printMode: document.body.classList.contains('printing-shop-invoice'),
        lifted: document.body.lastElementChild?.getAttribute('data-testid') ?? null,
        html: document.documentElement.outerHTML,
      };
    };
    return true;`);
  await clickButton(shell, 'main', 'Print / PDF');
  const printed = await until('the print call', () => shell.execute('return window.__kxPrinted;'), 20000);
  await shell.execute(`const rules = [];
    for (const sheet of document.styleSheets) {
      let list = [];
      try { list = [...sheet.cssRules]; } catch { continue; }
      for (const rule of list) if (rule instanceof CSSMediaRule && rule.media.mediaText.includes('print')) rules.push(...[...rule.cssRules].map((r) => r.cssText));
    }
    const html = arguments[0].replace(/<script[\\s\\S]*?<\\/script>/g, '');
    document.open(); document.write(html); document.close();
    const style = document.createElement('style');
    style.textContent = rules.join('\\n') + '\\nbody{background:#fff}';
    document.head.appendChild(style);
    return true;`, [printed.html]);
  await photograph(shell, name);
  return { printMode: printed.printMode, lifted: printed.lifted };
}

test('a purchase posted with the cloud stopped shows in the list and voucher, and reaches the cloud once with its stock', async (t) => {
  let cloud = await startCloud();
  t.after(() => cloud.stop());
  const home = makeHome();
  let passed = false;
  const shell = await startShell({ home, env: cloud.shellEnv() });
  t.after(async () => {
    await shell.close({ keepHome: true }).catch(() => undefined);
    if (passed) removeHome(home);
  });

  await shell.waitForPage('/login/');
  await submitPassword(shell, DEMO_OWNER);
  await settledAt(shell, '/dashboard/');
  await until('the shop on this PC', async () => {
    await loadEngine(shell);
    const meta = await inPage(shell, 'async (lf, orgId) => lf.getLocalDb().getMeta(orgId)', [ORG]);
    return meta && meta.catalogSynced ? meta : null;
  }, 60000);

  // The demo's order and receipt, and the layouts their print dialog takes.
  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/purchases/orders/`);
  await shows(shell, 'PO/26-27/0001', 'purchase-offline-failed');
  await shell.execute(`const cell = [...document.querySelectorAll('main a, main button, main td')].find((e) => e.textContent.trim().startsWith('PO/26-27/0001'));
    cell.click(); return true;`);
  await shows(shell, 'Purchase Order', 'purchase-offline-failed');
  await element(shell, '[data-testid="po-print"]');
  await photograph(shell, 'purchase-shell-order');
  assert.deepEqual(await photographPrint(shell, 'purchase-shell-po-print'), { printMode: true, lifted: 'po-print' });

  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/purchases/receipts/`);
  await shows(shell, 'Record stock when deliveries arrive', 'purchase-offline-failed');
  await until('a receipt', () => shell.execute(`const cell = [...document.querySelectorAll('main a, main button, main td')].find((e) => /^GRN\\//.test(e.textContent.trim()));
    if (!cell) return null;
    cell.click();
    return true;`), 20000);
  await shows(shell, 'Goods Receipt Note', 'purchase-offline-failed');
  await element(shell, '[data-testid="grn-print"]');
  await photograph(shell, 'purchase-shell-receipt');
  assert.deepEqual(await photographPrint(shell, 'purchase-shell-grn-print'), { printMode: true, lifted: 'grn-print' });

  // The form opened while the cloud answers, so the suppliers and stock are those of the shop.
  const before = await ownerReads(cloud);
  const stockBefore = await before.stock();
  assert.equal((await before.bills()).length, 0);
  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/purchases/`);
  await shows(shell, 'GT/1187', 'purchase-offline-failed');

  // The network cut: the cloud stopped, its data kept.
  const data = cloud.data;
  await cloud.stop({ keepData: true });

  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/purchases/new/`);
  await shows(shell, 'Supplier & bill', 'purchase-offline-failed');
  await choose(shell, '#purchase-supplier', SUPPLIER).catch(async (error) => {
    await screenshot(shell, 'purchase-offline-failed');
    throw error;
  });
  await type(shell, '#purchase-bill', BILL);
  await type(shell, '#stock-search', 'Loose Sugar');
  await clickButton(shell, '[role="listbox"]', 'Loose Sugar').catch(async (error) => {
    await screenshot(shell, 'purchase-offline-failed');
    throw new Error(`${error.message}; the page read: ${(await pageText(shell)).slice(0, 800)}`);
  });
  await shows(shell, 'From stock: Loose Sugar', 'purchase-offline-failed');
  await type(shell, '#line-qty', '5');
  await type(shell, '#line-cost', '40');
  await type(shell, '#line-gst', '5');
  await clickButton(shell, 'main', 'Add line');
  await clickButton(shell, 'main', 'Use line GST');
  await until('the grand total', () => shell.execute(`return document.querySelector('[data-testid="purchase-grand-total"]')?.textContent.includes('210') || null;`), 10000);
  await photograph(shell, 'purchase-shell-form');

  await clickButton(shell, 'main', 'Post to ledger');
  await shows(shell, 'Post purchase to ledger', 'purchase-offline-failed');
  await shell.execute(`const box = [...document.querySelectorAll('[role="dialog"] label')].find((l) => l.textContent.includes('I have reviewed supplier'))?.querySelector('input');
    box.click(); return true;`);
  await photograph(shell, 'purchase-shell-confirm');
  await clickButton(shell, '[role="dialog"]', 'Post to ledger');
  await shows(shell, 'Purchase posted', 'purchase-offline-failed');

  // The list shows it with its total; it opens with its line.
  await shows(shell, BILL, 'purchase-offline-failed');
  const row = await until('the bill\'s row', () => shell.execute(`const row = [...document.querySelectorAll('main tr')].find((r) => r.textContent.includes(arguments[0]));
    return row ? row.innerText : null;`, [BILL]), 15000);
  assert.match(row, /₹\s?210(\.00)?\b/, `the row shows ₹210: ${row}`);
  assert.match(row, new RegExp(SUPPLIER), row);
  await photograph(shell, 'purchase-shell-list-offline');
  await shell.execute(`const row = [...document.querySelectorAll('main tr')].find((r) => r.textContent.includes(arguments[0]));
    row.querySelector('a').click(); return true;`, [BILL]);
  await shows(shell, 'Purchase invoice', 'purchase-offline-failed');
  await shows(shell, 'Loose Sugar', 'purchase-offline-failed');
  // Posted, though not yet numbered by the cloud.
  assert.ok(!(await pageHas(shell, '· Draft')), 'the posted voucher is not shown as a draft');
  // A Maharashtra supplier's bill to a shop in another state, as the confirmation said.
  await shows(shell, 'Inter-state (IGST)', 'purchase-offline-failed', 5000);
  await photograph(shell, 'purchase-shell-voucher-offline');
  const waiting = (await deviceOutbox(shell)).rows.filter((r) => r.kind === 'purchase.create' && r.status !== 'DONE');
  assert.equal(waiting.length, 1, `one purchase waits on this PC: ${JSON.stringify(waiting)}`);

  // The network back: the cloud on its data holds the bill once and the sugar raised once.
  cloud = await startCloud({ data });
  const after = await ownerReads(cloud);
  await until('the bill at the cloud', async () => ((await after.bills()).length >= 1 ? true : null), 150000).catch(async (failure) => {
    throw new Error(`${failure.message}; the device's outbox: ${JSON.stringify(await deviceOutbox(shell).catch((e) => e.message))}`);
  });
  await until('nothing waiting on this PC', async () => {
    const rows = (await deviceOutbox(shell)).rows.filter((r) => r.kind === 'purchase.create' && r.status !== 'DONE');
    return rows.length === 0 ? true : null;
  }, 60000);
  await sleep(3000);
  const bills = await after.bills();
  assert.equal(bills.length, 1, `the cloud holds the bill once: ${JSON.stringify(bills)}`);
  assert.equal(String(bills[0].totalPaise), TOTAL_PAISE);
  assert.equal(await after.stock(), stockBefore + 5, 'the sugar raised once');
  passed = true;
});
