// The counter in the real shell, scan to printed receipt: a cashier scans as a wedge scanner types,
// pays with one key, and the receipt arrives at the receipt printer, a raw queue of the private
// print scheduler the suite starts (CUPS_SERVER) that hands every job to a listener of this test
// (KX_RECEIPT_PORT). Then the same with the cloud stopped: the bill keeps a device number, prints
// the same, and reaches the cloud exactly once when it is back. Run by scripts/suites/54-counter-shell.sh.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { LOCAL_ORIGIN, rawPrinterListener, sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { inPage, loadEngine } from './localFirstProbe.mjs';
import { click, element, screenshot, submitPassword, type, until } from './signedInShell.mjs';
import { receiptTools } from './receiptTools.mjs';
import { homeWithBrowser } from './desktopHome.mjs';

const run = promisify(execFile);
const OUTPUT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'output');
const ORG = 'fdc8fff4-f859-45dd-bf12-7c5d810a9820';
const CASHIER = { email: 'cashier@sharmastores.example', password: 'Cashier@2025' };
const ATTA = '8906104500014';
const TOOR_DAL = '8906104500052';
const SCAN_BOX = 'input[aria-label="Scan or search"]';
const RECEIPT_QUEUE = 'Counter-80';

async function windowFocused(shell) {
  const id = await shell.window();
  await run('xdotool', ['windowfocus', '--sync', id]);
  return id;
}

const scanBoxFocused = (shell) => shell.execute(`return document.activeElement?.matches(arguments[0]) ?? false;`, [SCAN_BOX]);

/** What a wedge scanner does: the code typed a few milliseconds a key, then Return. */
async function wedgeScan(shell, code) {
  // Every key the page is given, to tell a key lost on the way from one the page dropped.
  await shell.execute(`window.__kxKeys = [];
    if (!window.__kxKeysOn) { window.__kxKeysOn = true; window.addEventListener('keydown', (e) => window.__kxKeys.push(e.key), true); }
    return true;`);
  await windowFocused(shell);
  // One stream, Return right after the last digit, as the scanner sends it (the codes are digits,
  // each its own key name).
  await run('xdotool', ['key', '--delay', '6', ...code.split(''), 'Return']);
}

const lines = (shell) =>
  shell.execute(`return [...document.querySelectorAll('[data-testid="cart-line"]')].map((row) =>
    [row.textContent, row.querySelector('[data-testid="line-qty"]')?.textContent ?? null]);`);

async function quantitiesBecome(shell, expected) {
  try {
    return await until(`quantities ${JSON.stringify(expected)}`, async () => {
      const now = await lines(shell);
      const ok = now.length === expected.length && expected.every(([name, qty], i) => now[i][0].includes(name) && now[i][1] === qty);
      return ok ? now : null;
    }, 15000);
  } catch (error) {
    await screenshot(shell, 'counter-receipt-failed');
    const box = await shell.execute(`return [document.querySelector(arguments[0])?.value, document.activeElement?.outerHTML.slice(0, 120)];`, [SCAN_BOX]);
    const keys = await shell.execute('return (window.__kxKeys ?? []).join(" ");');
    throw new Error(`${error.message}; lines ${JSON.stringify(await lines(shell))}, box ${JSON.stringify(box).slice(0, 200)}, keys the page got: ${keys}`);
  }
}

const bannerText = (shell) => shell.execute(`return document.querySelector('[aria-label="Saved bill"] [role="status"]')?.textContent ?? null;`);

async function photograph(shell, name) {
  for (const [width, height] of [[1280, 800], [1024, 680]]) {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
    await sleep(500);
    await screenshot(shell, `${name}-${width}x${height}`);
  }
  await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width: 1280, height: 800 });
}

/** Scans ATTA into the box, leaves it with End, scans ATTA and Toor Dal through the window, pays with F9. */
async function scanAndPay(shell, { mobile = null } = {}) {
  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/invoices/new/?mode=counter`);
  await element(shell, SCAN_BOX, 45000);
  await until('the scan box ready', async () => ((await scanBoxFocused(shell)) ? true : null), 20000);
  await sleep(1500); // the catalogue arrives
  await wedgeScan(shell, ATTA);
  await quantitiesBecome(shell, [['Kesar Gold Chakki Atta', '1']]);
  await run('xdotool', ['key', 'End']);
  await until('the scan box left', async () => ((await scanBoxFocused(shell)) ? null : true), 5000);
  await wedgeScan(shell, ATTA);
  await quantitiesBecome(shell, [['Kesar Gold Chakki Atta', '2']]);
  await wedgeScan(shell, TOOR_DAL);
  await quantitiesBecome(shell, [['Kesar Gold Chakki Atta', '2'], ['Toor Dal', '1']]);
  if (mobile) {
    await type(shell, '#customer-mobile', mobile);
    await until('the linked customer', () =>
      shell.execute(`return document.querySelector('[data-testid="linked-customer"]')?.textContent.includes('Saved customer') || null;`), 20000);
    await shell.execute('document.activeElement?.blur(); return true;');
  }
  // A save waits for the offers' answer for these lines (offline the refusal comes at once).
  await until('the offers answered', () => shell.execute(`return document.body.textContent.includes('Checking offers…') ? null : true;`), 10000);
  const total = await shell.execute(`return document.querySelector('[data-testid="counter-payable"]')?.textContent ?? null;`);
  await photograph(shell, 'counter-receipt-bill');
  await windowFocused(shell);
  await run('xdotool', ['key', 'F9']);
  const banner = await until('the saved banner', async () => {
    const text = await bannerText(shell);
    return text && /^Bill saved — \S+/.test(text) ? text : null;
  }, 30000);
  return { billNumber: banner.replace('Bill saved — ', ''), total };
}

/** One receipt as the printer reads it: initialised, a raster 560 dots wide, cut; the bill's barcode and texts. */
async function checkReceipt(tools, bytes, { billNumber, totalRupees, name }) {
  const stream = tools.decodeEscPos(new Uint8Array(bytes));
  assert.ok(stream.events.some((e) => e.kind === 'init'), 'the printer is initialised');
  assert.ok(stream.cuts.length >= 1, 'the paper is cut');
  const widths = stream.rasters.map((r) => r.widthBytes * 8);
  assert.ok(widths.length >= 1 && widths.every((w) => w === 560), `rasters 560 dots wide: ${widths}`);
  const expected = tools.billNumberToBarcodeValue(billNumber, { invoiceKind: 'TAX', seriesDigit: 1 });
  const codes = stream.barcodes.map((b) => b.value);
  mkdirSync(OUTPUT, { recursive: true });
  const texts = [];
  for (const [i, raster] of stream.rasters.entries()) {
    const png = path.join(OUTPUT, `${name}-${i}.png`);
    writeFileSync(png, tools.rasterToPng(raster, 1));
    if (codes.length === 0) codes.push(...(await tools.scanWithZbar(png)));
    const big = path.join(OUTPUT, `${name}-${i}-x2.png`);
    writeFileSync(big, tools.rasterToPng(raster, 2));
    const { stdout } = await run('tesseract', [big, '-', '--psm', '6'], { maxBuffer: 1 << 24 });
    texts.push(stdout);
  }
  assert.ok(codes.includes(expected), `the bill barcode carries ${expected}: ${JSON.stringify(codes)}`);
  const text = texts.join('\n') + stream.lines.map((l) => l.text).join('\n');
  const squeezed = text.replace(/\s+/g, '');
  assert.match(text, /Sharma Stores/i, text);
  assert.ok(squeezed.includes(billNumber), `the bill number ${billNumber} is printed: ${text}`);
  const amount = totalRupees.toFixed(2);
  assert.ok(squeezed.includes(amount) || squeezed.includes(amount.replace(/\B(?=(\d{3})+(?!\d))/g, ',')), `the total ${amount} is printed: ${text}`);
}

const deviceSales = `async (lf, orgId) => {
  const sales = await lf.getLocalDb().getAll('sales', orgId);
  return sales.map((s) => ({ id: String(s.id), billNumber: s.billNumber ?? null, pending: s._pendingSync === true }));
}`;

test('a cashier scans, pays with F9 and the receipt prints; offline the same, and the bill reaches the cloud once', async (t) => {
  assert.ok(process.env.CUPS_SERVER && process.env.KX_RECEIPT_PORT, 'the suite starts the print scheduler and names the listener port');
  const tools = await receiptTools();
  const listener = await rawPrinterListener(Number(process.env.KX_RECEIPT_PORT));
  t.after(() => listener.close());
  let cloud = await startCloud();
  t.after(() => cloud.stop());
  const desktop = homeWithBrowser();
  const shell = await startShell({ home: desktop.home, env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await until('the signed-in cashier', async () => {
    if (!(await shell.url()).includes('/login')) return true;
    await submitPassword(shell, CASHIER);
    await sleep(3000);
    return !(await shell.url()).includes('/login') || null;
  }, 60000);
  // The shop has come down to this PC (its store code with it), as on any counter in use.
  await until('the shop on this PC', async () => {
    await loadEngine(shell);
    const meta = await inPage(shell, `async (lf, orgId) => lf.getLocalDb().getMeta(orgId)`, [ORG]);
    return meta && meta.storeCode === 'SS' && meta.catalogSynced ? meta : null;
  }, 60000);
  // This PC's receipt printer: the scheduler's raw queue, 80 mm paper as the shop's settings say.
  await shell.execute(`localStorage.setItem('dravelle.print.devicePrinterIds', JSON.stringify({ receipt: arguments[0] })); return true;`, [RECEIPT_QUEUE]);

  // 1. Online.
  const online = await scanAndPay(shell, { mobile: '9876543210' });
  await photograph(shell, 'counter-receipt-saved');
  await until('one receipt', () => (listener.jobs.length >= 1 ? true : null), 30000);
  await sleep(2000);
  assert.equal(listener.jobs.length, 1, 'one job reached the printer');
  const atCloud = await until('the bill at the cloud', async () => {
    const summary = await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`);
    return summary.sales >= 1 ? summary : null;
  }, 30000);
  assert.equal(atCloud.sales, 1, 'the cloud has the bill once');
  const cloudSales = await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`);
  assert.equal(cloudSales.distinctBillNumbers, 1);
  const savedOnline = await (async () => {
    await loadEngine(shell);
    return inPage(shell, deviceSales, [ORG]);
  })();
  const first = savedOnline.find((s) => s.billNumber === online.billNumber);
  assert.ok(first, `the device holds ${online.billNumber}: ${JSON.stringify(savedOnline)}`);
  const totalRupees = Number(String(online.total).replace(/[^\d.]/g, ''));
  await checkReceipt(tools, listener.jobs[0], { billNumber: online.billNumber, totalRupees, name: 'receipt-online' });

  // WhatsApp on the banner: the chat to the customer opens in the desktop browser with the bill's
  // message, the PDF lands in the downloads, and the counter stays where it was.
  const counterUrl = await shell.url();
  await shell.execute(`const b = [...document.querySelectorAll('[aria-label="Saved bill"] button')].find((x) => x.textContent === 'WhatsApp');
    b.id = 'kx-share'; return true;`);
  // The chat link is a navigation the window declines: the driver need not wait for it to load.
  await shell.wd('POST', `/session/${shell.sessionId}/timeouts`, { pageLoad: 3000 });
  await click(shell, '#kx-share').catch(() => undefined);
  await shell.wd('POST', `/session/${shell.sessionId}/timeouts`, { pageLoad: 300000 });
  const chat = await until('the chat in the browser', () =>
    existsSync(desktop.opened) ? readFileSync(desktop.opened, 'utf8').split('\n').find(Boolean) ?? null : null, 30000);
  assert.ok(chat.startsWith('https://wa.me/919876543210?text='), chat);
  const message = new URL(chat).searchParams.get('text');
  assert.ok(message.startsWith(`*Sharma Stores*\nBill #${online.billNumber}\nCustomer: Ravi Kumar\n`), message);
  const pdfName = `${online.billNumber.replace(/[^A-Za-z0-9_.-]+/g, '_')}.pdf`;
  assert.ok(message.endsWith(`\n\n\u{1F4CE} Invoice PDF (${pdfName}) \u2014 please attach it here.`), message);
  await until('the PDF in the downloads', () => (readdirSync(desktop.downloads).includes(pdfName) ? true : null), 30000);
  assert.equal(readFileSync(path.join(desktop.downloads, pdfName)).subarray(0, 5).toString(), '%PDF-');
  await until('the notice', () => shell.execute(`return document.body.innerText.includes('Chat opened for 9876543210. Attach the downloaded PDF.') || null;`), 15000);
  assert.equal(await shell.url(), counterUrl, 'the counter stays');
  await photograph(shell, 'counter-receipt-shared');

  // 2. The cloud stopped, its data kept: the bill takes a device number and prints the same.
  const data = cloud.data;
  await cloud.stop({ keepData: true });
  const offline = await scanAndPay(shell);
  assert.notEqual(offline.billNumber, online.billNumber);
  await until('the second receipt', () => (listener.jobs.length >= 2 ? true : null), 30000);
  await sleep(2000);
  assert.equal(listener.jobs.length, 2, 'one more job reached the printer');
  await checkReceipt(tools, listener.jobs[1], { billNumber: offline.billNumber, totalRupees, name: 'receipt-offline' });
  await loadEngine(shell);
  const waiting = (await inPage(shell, deviceSales, [ORG])).filter((s) => s.pending);
  assert.equal(waiting.length, 1, `one bill waits for the cloud: ${JSON.stringify(waiting)}`);

  // Back on its data: the bill arrives once, and the device shows the cloud's number.
  cloud = await startCloud({ data });
  await until('the offline bill at the cloud', async () => {
    const summary = await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`).catch(() => null);
    return summary && summary.sales >= 2 ? summary : null;
  }, 120000);
  await sleep(3000);
  const settled = await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`);
  assert.equal(settled.sales, 2, 'the cloud has each bill once');
  assert.equal(settled.distinctSaleClientIds, 2);
  assert.equal(settled.distinctBillNumbers, 2);
  const synced = await until('the device with the cloud\u2019s number', async () => {
    await loadEngine(shell);
    const sale = (await inPage(shell, deviceSales, [ORG])).find((s) => s.id === waiting[0].id);
    return sale && !sale.pending ? sale : null;
  }, 120000);
  assert.match(synced.billNumber, /^SS\/\d\d-\d\d\/\d{4}$/, `the cloud's number on the device: ${synced.billNumber}`);
  assert.notEqual(synced.billNumber, online.billNumber);
});
