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
import { rawPrinterListener, sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { click, type, until } from './signedInShell.mjs';
import {
  ATTA, ORG, TOOR_DAL, cashierOnCounter, deviceOutbox, deviceSales, offersAnswered, openCounter, photograph, quantitiesBecome,
  savedBillNumber, scanBoxFocused, wedgeScan, windowFocused,
} from './counterShell.mjs';
import { receiptTools } from './receiptTools.mjs';
import { homeWithBrowser } from './desktopHome.mjs';

const run = promisify(execFile);
const OUTPUT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'output');
const RECEIPT_QUEUE = 'Counter-80';

/** Scans ATTA into the box, leaves it with End, scans ATTA and Toor Dal through the window, pays with F9. */
async function scanAndPay(shell, { mobile = null, previous = null } = {}) {
  await openCounter(shell);
  await wedgeScan(shell, ATTA);
  await quantitiesBecome(shell, [['Kesar Gold Chakki Atta', '1']], 'counter-receipt-failed');
  await run('xdotool', ['key', 'End']);
  await until('the scan box left', async () => ((await scanBoxFocused(shell)) ? null : true), 5000);
  await wedgeScan(shell, ATTA);
  await quantitiesBecome(shell, [['Kesar Gold Chakki Atta', '2']], 'counter-receipt-failed');
  await wedgeScan(shell, TOOR_DAL);
  await quantitiesBecome(shell, [['Kesar Gold Chakki Atta', '2'], ['Toor Dal', '1']], 'counter-receipt-failed');
  if (mobile) {
    await type(shell, '#customer-mobile', mobile);
    await until('the linked customer', () =>
      shell.execute(`return document.querySelector('[data-testid="linked-customer"]')?.textContent.includes('Saved customer') || null;`), 20000);
    await shell.execute('document.activeElement?.blur(); return true;');
  }
  // A save waits for the offers' answer for these lines (offline the refusal comes at once).
  await offersAnswered(shell);
  const total = await shell.execute(`return document.querySelector('[data-testid="counter-payable"]')?.textContent ?? null;`);
  // The coming number the draft shows (the bill preview beside the counter, laid out as printed),
  // which the page draws only on a screen wide enough to show it beside the bill.
  await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width: 1600, height: 1000 });
  const draftNumber = await until('the coming number on the draft', () =>
    shell.execute(`return /SS\\/\\d\\d-\\d\\d\\/\\d{3,}/.exec(document.querySelector('aside[aria-label="Bill preview"]')?.textContent ?? '')?.[0] ?? null;`), 20000);
  await photograph(shell, 'counter-receipt-bill');
  await windowFocused(shell);
  await run('xdotool', ['key', 'F9']);
  const billNumber = await savedBillNumber(shell, previous);
  const toast = await until('the saved notice', () =>
    shell.execute(`return document.body.innerText.includes(arguments[0]) || null;`, [`Invoice ${billNumber} saved`]), 10000).catch(() => false);
  return { billNumber, total, draftNumber, toast };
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
    // One thread: its OpenMP workers spin for minutes when the machine is busy.
    const { stdout } = await run('tesseract', [big, '-', '--psm', '6'], { maxBuffer: 1 << 24, env: { ...process.env, OMP_THREAD_LIMIT: '1' } });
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
  // The shop has come down to this PC (its store code with it), as on any counter in use.
  await cashierOnCounter(shell);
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
  const savedOnline = await deviceSales(shell);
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
  const offline = await scanAndPay(shell, { previous: online.billNumber });
  assert.notEqual(offline.billNumber, online.billNumber);
  // Numbered on the device, as the draft said before the save, and said so once saved.
  assert.equal(offline.draftNumber, offline.billNumber, 'the draft showed the device number the bill took');
  assert.equal(offline.toast, true, `"Invoice ${offline.billNumber} saved" shown`);
  await until('the second receipt', () => (listener.jobs.length >= 2 ? true : null), 30000);
  await sleep(2000);
  assert.equal(listener.jobs.length, 2, 'one more job reached the printer');
  await checkReceipt(tools, listener.jobs[1], { billNumber: offline.billNumber, totalRupees, name: 'receipt-offline' });
  const waiting = (await deviceSales(shell)).filter((s) => s.pending);
  assert.equal(waiting.length, 1, `one bill waits for the cloud: ${JSON.stringify(waiting)}`);

  // Back on its data: the bill arrives once, and the device shows the cloud's number.
  cloud = await startCloud({ data });
  const backAt = Date.now();
  await until('the offline bill at the cloud', async () => {
    const summary = await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`).catch(() => null);
    return summary && summary.sales >= 2 ? summary : null;
  }, 120000).catch(async (failure) => {
    const outbox = await deviceOutbox(shell).catch((e) => `unreadable: ${e.message}`);
    throw new Error(`${failure.message}; the device's outbox: ${JSON.stringify(outbox)}`);
  });
  t.diagnostic(`the offline bill reached the cloud ${Math.round((Date.now() - backAt) / 1000)} s after it was back`);
  await sleep(3000);
  const settled = await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`);
  assert.equal(settled.sales, 2, 'the cloud has each bill once');
  assert.equal(settled.distinctSaleClientIds, 2);
  assert.equal(settled.distinctBillNumbers, 2);
  const synced = await until('the device with the cloud\u2019s number', async () => {
    const sale = (await deviceSales(shell)).find((s) => s.id === waiting[0].id);
    return sale && !sale.pending ? sale : null;
  }, 120000);
  assert.match(synced.billNumber, /^SS\/\d\d-\d\d\/\d{4}$/, `the cloud's number on the device: ${synced.billNumber}`);
  assert.notEqual(synced.billNumber, online.billNumber);
});
