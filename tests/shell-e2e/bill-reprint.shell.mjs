// A bill of the demo shop's week reprinted from its own page in the real shell: the owner opens
// the UPI bill, presses "Duplicate", and the receipt goes to this PC's receipt printer — first the
// private print scheduler's raw queue the suite starts (CUPS_SERVER, KX_RECEIPT_PORT), then a
// network printer on loopback. The bytes are read back: the paper set-up, one 560-dot raster, the
// bill barcode and the payment QR drawn by the printer for what is due, one cut, the drawer pulse
// only when asked for; with the printer's QR off, a scanner reads the same link from the raster.
// Run by scripts/suites/54-counter-shell.sh.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { LOCAL_ORIGIN, rawPrinterListener, sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { receiptTools } from './receiptTools.mjs';
import { DEMO_OWNER, screenshot, settledAt, submitPassword, until } from './signedInShell.mjs';

const OUTPUT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'output');
const ORG = 'fdc8fff4-f859-45dd-bf12-7c5d810a9820';
const BILL_ID = 'demo-sale-w08'; // Ravi Kumar, ₹258 by UPI at Main Bazaar
const SIZES = [
  [1280, 800],
  [1024, 680],
];

/** This PC's receipt printer as the Direct printers card stores it. */
function deviceReceipt(receipt) {
  return {
    receipt: {
      mode: 'auto',
      connection: 'windows_spooler',
      port: 9100,
      autoCut: true,
      openCashDrawer: false,
      browserWhenQr: false,
      matchPreview: true,
      receiptPaperWidth: '80mm',
      nativePaymentQr: false,
      ...receipt,
    },
    label: { mode: 'auto', language: 'TSPL', connection: 'windows_spooler', port: 9100 },
  };
}

const toasts = (shell) =>
  shell.execute(`return [...document.querySelectorAll('[role="status"], [data-toast], li[role="status"]')].map((e) => e.textContent).join(' | ');`);

/** Opens the bill's page and waits for its printed form. */
async function openBill(shell) {
  // A bill's page is reached from the list, as a person reaches it.
  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/invoices/`);
  await until('the bill in the list', () =>
    shell.execute(`const link = [...document.querySelectorAll('[data-testid="bill-row"] a')].find((a) => a.getAttribute('href')?.includes(arguments[0]));
      if (!link) return null; link.click(); return true;`, [BILL_ID]), 45000);
  return until('the bill page with its preview', () =>
    shell.execute(`const preview = document.querySelector('[data-testid="bill-preview"] #shop-invoice-preview-content');
      const print = [...document.querySelectorAll('[data-testid="bill-actions"] button')].find((b) => b.textContent.trim() === 'Duplicate');
      return preview && print && !print.disabled ? preview.getAttribute('data-receipt-print-identity') : null;`), 45000).catch(async (error) => {
    await screenshot(shell, 'bill-reprint-failed');
    throw new Error(`${error.message} at ${await shell.url()}: ${await shell.execute('return document.body.innerText.slice(0, 400);')}`);
  });
}

/** Stores this PC's receipt printer, opens the bill and presses "Duplicate"; answers the job's bytes. */
async function reprint(shell, printer, receipt) {
  await shell.execute(`localStorage.setItem('dravelle.printer.directConfig', arguments[0]);
    localStorage.setItem('dravelle.print.devicePrinterIds', JSON.stringify({ receipt: 'Counter-80' })); return true;`, [
    JSON.stringify(deviceReceipt(receipt)),
  ]);
  await openBill(shell);
  const before = printer.jobs.length;
  await shell.execute(`[...document.querySelectorAll('[data-testid="bill-actions"] button')].find((b) => b.textContent.trim() === 'Duplicate').click(); return true;`);
  await until('the receipt at the printer', async () => (printer.jobs.length > before ? true : null), 60000).catch(async (error) => {
    throw new Error(`${error.message}; notices: ${await toasts(shell)}`);
  });
  // The print ends on the page too; no fallback to the canvas receipt was needed.
  await until('the page done printing', () => shell.execute(`return document.body.innerText.includes('Printing bill') ? null : true;`));
  const notices = await toasts(shell);
  assert.ok(!/Using preview print|Print failed/.test(notices), notices);
  return printer.jobs[before];
}

const params = (link) => Object.fromEntries(new URLSearchParams(link.slice(link.indexOf('?') + 1)));

test('a seeded UPI bill reprinted from its page: printer-drawn barcode and payment QR, one cut, the drawer only when asked', async (t) => {
  assert.ok(process.env.KX_RECEIPT_PORT, 'the suite points the Counter-80 queue at a loopback port');
  const tools = await receiptTools();
  mkdirSync(OUTPUT, { recursive: true });
  const queue = await rawPrinterListener(Number(process.env.KX_RECEIPT_PORT));
  t.after(() => queue.close());
  const network = await rawPrinterListener(0);
  t.after(() => network.close());
  const cloud = await startCloud({ demoWeek: true });
  t.after(() => cloud.stop());
  // The shop has the printer draw its payment QR, in large on the preview.
  await cloudCall(cloud, 'POST', '/_test/shop/records', { body: { orgId: ORG, shopSettings: { largeUpiQrOnReceipt: true } } });
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await submitPassword(shell, DEMO_OWNER);
  await settledAt(shell, '/dashboard/');

  const identity = await openBill(shell);
  const [, billNumber, totalPaise] = /^TAX:(.+):(\d+)$/.exec(identity) ?? [];
  assert.equal(totalPaise, '25800', identity);
  for (const [width, height] of SIZES) {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
    await sleep(400);
    await screenshot(shell, `bill-reprint-page-${width}x${height}`);
  }
  const link = { pa: 'sharmastores@okaxis', pn: 'Main Bazaar', am: '258.00', cu: 'INR', tn: billNumber };
  const barcodeValue = tools.billNumberToBarcodeValue(billNumber, { invoiceKind: 'TAX', seriesDigit: 1 });

  const cases = [
    { name: 'queue', printer: queue, receipt: {}, pulses: 0 },
    { name: 'network-drawer', printer: network, receipt: { connection: 'network', host: '127.0.0.1', port: network.port, openCashDrawer: true }, pulses: 1 },
  ];
  for (const c of cases) {
    const bytes = await reprint(shell, c.printer, c.receipt);
    assert.deepEqual([...bytes.subarray(0, 4)], [29, 87, 48, 2], `${c.name}: the 80 mm print area first`);
    const stream = tools.decodeEscPos(new Uint8Array(bytes));
    assert.equal(stream.rasters.length, 1, c.name);
    const [raster] = stream.rasters;
    assert.equal(raster.widthBytes * 8, 560, c.name);
    assert.equal(raster.height % 8, 0, c.name);
    writeFileSync(path.join(OUTPUT, `bill-reprint-${c.name}.png`), tools.rasterToPng(raster));
    assert.deepEqual(stream.barcodes.map((b) => [b.codeSet, b.value]), [['C', barcodeValue]], c.name);
    assert.ok(stream.barcodes[0].widthDots <= 560, `${c.name}: the barcode fits the paper (${stream.barcodes[0].widthDots} dots)`);
    assert.equal(stream.qrCodes.length, 1, c.name);
    assert.deepEqual(params(stream.qrCodes[0].data), link, c.name);
    assert.equal(stream.cuts.length, 1, c.name);
    assert.equal(stream.pulses.length, c.pulses, c.name);
  }
  assert.equal(queue.jobs.length, 1, 'the network print never reached the queue');

  // Without the printer's QR the raster carries it, and a scanner reads the same link there.
  await cloudCall(cloud, 'POST', '/_test/shop/records', { body: { orgId: ORG, shopSettings: { largeUpiQrOnReceipt: null } } });
  await shell.navigate(`${LOCAL_ORIGIN}/dashboard/`);
  await settledAt(shell, '/dashboard/');
  const bytes = await reprint(shell, queue, {});
  const stream = tools.decodeEscPos(new Uint8Array(bytes));
  assert.deepEqual(stream.qrCodes, [], 'no printer-drawn QR');
  assert.equal(stream.rasters.length, 1);
  assert.equal(stream.cuts.length, 1);
  assert.equal(stream.pulses.length, 0);
  const file = path.join(OUTPUT, 'bill-reprint-raster-qr.png');
  writeFileSync(file, tools.rasterToPng(stream.rasters[0]));
  const scanned = await tools.scanWithZbar(file);
  assert.equal(scanned.length, 1, `one code in the raster: ${JSON.stringify(scanned)}`);
  assert.deepEqual(params(scanned[0]), link);
});
