// Printer settings and bill previews in the real shell, against the private print scheduler the
// suite starts (CUPS_SERVER) with two raw queues, one of them the default. Run by
// scripts/suites/53-printing-shell.sh, not by the general shell suite: it needs that scheduler.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { LOCAL_ORIGIN, makeHome, pageScript, rawPrinterListener, sleep, startShell } from './lib.mjs';
import { labelReaders } from './receiptTools.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { click, DEMO_OWNER, screenshot, settledAt, submitPassword, type, until } from './signedInShell.mjs';

const OUTPUT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'output');
const SETTINGS_PATH = '/shop/b/_/invoices/settings/';
const IP_SENTENCE = "Enter the printer's IP address, such as 192.168.1.100. Host names are not supported.";
const SIZES = [
  [1280, 800],
  [1024, 680],
];

async function photograph(shell, name) {
  for (const [width, height] of SIZES) {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
    await sleep(400);
    await screenshot(shell, `${name}-${width}x${height}`);
  }
}

async function openSettings(shell) {
  await shell.navigate(`${LOCAL_ORIGIN}${SETTINGS_PATH}`);
  // The owner's settings open on the shop details; the printers are on their own tab.
  return until('the Direct printers card', () =>
    shell.execute(`[...document.querySelectorAll('[role="tab"]')].find((tab) => (tab.getAttribute('aria-label') ?? tab.textContent) === 'Printing' && tab.getAttribute('aria-selected') !== 'true')?.click();
      const card = document.querySelector('[data-testid="direct-printers-card"]');
      const status = document.querySelector('[data-testid="direct-print-status"]')?.textContent;
      return card && status === 'Direct print ready' && document.querySelectorAll('[data-testid="receipt-printer-name"] option').length > 2
        ? card.textContent : null;`), 45000);
}

function optionTexts(shell, testId) {
  return shell.execute(`return [...document.querySelectorAll('[data-testid="${testId}"] option')].map((o) => o.textContent);`);
}

// Picking an option twice picks it once, so a pick the driver could not make while the card was
// still drawing is made again until the list shows it.
async function choose(shell, testId, value) {
  await until(`${value} chosen in ${testId}`, async () => {
    await click(shell, `[data-testid="${testId}"] option[value="${value}"]`).catch(() => {});
    return shell.execute(`return document.querySelector('[data-testid="${testId}"]')?.value === ${JSON.stringify(value)};`);
  }, 20000);
}

test('direct printers: the scheduler queues, this PC\'s choice across a restart, and the printer IP check', async (t) => {
  assert.ok(process.env.CUPS_SERVER, 'the suite starts a private print scheduler');
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const home = makeHome();
  let shell = await startShell({ home, env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await submitPassword(shell, DEMO_OWNER);
  await settledAt(shell, '/dashboard/');

  await openSettings(shell);
  const names = await optionTexts(shell, 'receipt-printer-name');
  assert.deepEqual(names, ['Windows default (automatic) \u2014 Counter-80', 'Cards', 'Counter-80 (default)', 'Label-TSPL', 'Labels', 'Office-A4']);
  await photograph(shell, 'direct-printers');

  await choose(shell, 'receipt-printer-name', 'Label-TSPL');
  const stored = await shell.execute(`return localStorage.getItem('dravelle.print.devicePrinterIds');`);
  assert.deepEqual(JSON.parse(stored), { receipt: 'Label-TSPL' });

  // The choice belongs to this PC: it is there again after the program starts anew.
  await shell.close({ keepHome: true });
  shell = await startShell({ home, env: cloud.shellEnv() });
  await until('the signed-in shell after a restart', async () => {
    const url = await shell.url();
    return url.startsWith(LOCAL_ORIGIN) && !url.includes('/login') ? url : null;
  }, 45000);
  await openSettings(shell);
  assert.equal(await shell.execute(`return document.querySelector('[data-testid="receipt-printer-name"]').value;`), 'Label-TSPL');

  // A host name is refused with the one sentence and nothing is sent; an IP address is saved.
  await choose(shell, 'receipt-connection', 'network');
  await type(shell, '[data-testid="receipt-host"]', 'printer.local');
  await click(shell, '[data-testid="direct-printers-save"]');
  const alert = await until('the printer IP sentence', () => shell.execute(`return document.querySelector('[role="alert"]')?.textContent ?? null;`));
  assert.equal(alert, IP_SENTENCE);
  await photograph(shell, 'direct-printers-host-refused');
  await type(shell, '[data-testid="receipt-host"]', '192.168.1.100');
  await click(shell, '[data-testid="direct-printers-save"]');
  const saved = await until('the saved printers', () =>
    shell.execute(`const c = JSON.parse(localStorage.getItem('dravelle.printer.directConfig') || 'null'); return c && c.receipt.host;`));
  assert.equal(saved, '192.168.1.100');
  const log = await cloudCall(cloud, 'GET', '/_test/requests');
  const patches = (Array.isArray(log) ? log : []).filter((entry) => entry.method === 'PATCH' && /invoices\/settings$/.test(String(entry.path)));
  const page = await shell.execute(`return document.querySelector('[data-testid="direct-printers-card"]')?.textContent + ' | ' + document.body.innerText.slice(-300);`);
  assert.equal(patches.length, 1, `one save reached the cloud, the refused one did not: ${page}`);
  await photograph(shell, 'direct-printers-saved');
});

export async function previewScript() {
  return pageScript(
    `export * from './e2e/harness/billPreviewHarness';`,
    { loader: 'ts', globalName: 'KxBillHarness' },
  );
}

function pdfInfo(base64, name) {
  mkdirSync(OUTPUT, { recursive: true });
  const file = path.join(OUTPUT, name);
  writeFileSync(file, Buffer.from(base64, 'base64'));
  return execFileSync('pdfinfo', [file], { encoding: 'utf8' });
}

test('a tax bill previewed on every paper, rasterised at 203 dpi and exported as a one-page PDF', async (t) => {
  const script = await previewScript();
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await shell.execute(`${script}; window.KxBillHarness = KxBillHarness;`);
  // The demo shop's logo where its settings name it, on the stand-in: the window shows it and
  // the capture may read it back.
  await shell.execute('KxBillHarness.useLogo(arguments[0]);', [`${cloud.origin}/brand/sharma-stores-logo.png`]);
  for (const paper of ['58mm', '80mm', 'A4', 'A4_HALF']) {
    await shell.execute('KxBillHarness.show(arguments[0]);', [paper]);
    // The receipt head and the A4 tax invoice's head carry the logo.
    const logo = await until(`the logo on ${paper}`, () => shell.execute('return KxBillHarness.logoState();'), 20000);
    assert.deepEqual(logo, { width: 240, height: 240 });
    await photograph(shell, `bill-preview-${paper}`);
    // Every print captures the preview through its own one-pass copy; the rasteriser's drawing of
    // the same preview must come out the same to the pixel, so every raster and PDF does.
    const parity = await shell.executeAsync('const done = arguments[0]; KxBillHarness.captureParity().then(done, (e) => done({ error: String(e) }));');
    assert.equal(parity.error, undefined, parity.error);
    assert.equal(parity.differingPixels, 0, `${paper}: ${parity.differingPixels} of ${parity.width} x ${parity.height} pixels differ`);
  }
  await shell.execute('KxBillHarness.show("80mm");');
  const result = await shell.executeAsync('const done = arguments[0]; KxBillHarness.capture().then(done, (e) => done({ error: String(e) }));');
  assert.equal(result.error, undefined, result.error);
  assert.equal(result.widthPx, 639);
  assert.equal(result.rasterWidthPx, 639);
  assert.ok(result.darkShare > 0.02, `the raster carries the bill (${result.darkShare})`);
  // The receipt's bytes are the same however its off-screen preview came about.
  const receipt = await shell.executeAsync('const done = arguments[0]; KxBillHarness.receiptParity().then(done, (e) => done({ error: String(e) }));');
  assert.equal(receipt.error, undefined, receipt.error);
  assert.deepEqual(receipt.differing, [], `receipt bytes ${receipt.lengths.join(' / ')}`);
  assert.ok(receipt.lengths[0] > 10000, `a raster receipt (${receipt.lengths[0]} bytes)`);
  writeFileSync(path.join(OUTPUT, 'bill-80mm-raster.png'), Buffer.from(result.png.split(',')[1], 'base64'));
  const info = pdfInfo(result.pdfBase64, result.fileName);
  assert.equal(result.fileName, 'Bill_18_25-26.pdf');
  assert.match(info, /Pages:\s+1\b/);
  const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
  assert.ok(size, info);
  assert.ok(Math.abs(Number(size[1]) - (80 / 25.4) * 72) < 0.5, `80 mm wide: ${size[1]} pt`);
});

async function harnessShell(t) {
  const script = await previewScript();
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await shell.execute(`${script}; window.KxBillHarness = KxBillHarness;`);
  return shell;
}

test('the print dialog road ends in the shell: print() returns with no end signal, and the page leaves print mode once', async (t) => {
  const shell = await harnessShell(t);
  // What this web view does with window.print(): which of the three ends (afterprint, the print
  // media query turning false, the call returning) arrive, and when.
  const ends = await shell.executeAsync(`const done = arguments[0]; const seen = []; const t0 = performance.now();
    const note = (what) => seen.push(what);
    addEventListener('afterprint', () => note('afterprint'));
    matchMedia('print').addEventListener('change', (e) => { if (!e.matches) note('media'); });
    window.print(); note('returned');
    setTimeout(() => done({ seen, ms: performance.now() - t0 }), 1500);`);
  assert.deepEqual(ends.seen, ['returned'], JSON.stringify(ends));
  const printed = await shell.executeAsync('const done = arguments[0]; KxBillHarness.printThroughDialog().then(done, (e) => done({ error: String(e) }));');
  assert.equal(printed.error, undefined, printed.error);
  assert.equal(printed.completions, 1);
  assert.equal(printed.pageRestored, true);
  assert.ok(printed.endedAfterMs < 10000, `ended on the call's return, not the two-minute timer: ${printed.endedAfterMs} ms`);
});

test('an A4 bill with copies 2 goes silently to this PC\'s printer as two one-page PDF jobs', async (t) => {
  assert.ok(process.env.KX_A4_PORT, 'the suite points the Office-A4 queue at a loopback port');
  const office = await rawPrinterListener(Number(process.env.KX_A4_PORT));
  t.after(() => office.close());
  const shell = await harnessShell(t);
  await shell.execute(`localStorage.setItem('dravelle.print.devicePrinterIds', JSON.stringify({ receipt: 'Office-A4' })); return true;`);
  const result = await shell.executeAsync('const done = arguments[0]; KxBillHarness.printA4(2).then(done, (e) => done({ error: String(e) }));');
  assert.equal(result.error, undefined, result.error);
  assert.deepEqual(result, { ok: true, channel: 'direct', copies: 2, renderer: 'a4_pdf_silent' });
  await until('two jobs at the A4 printer', async () => (office.jobs.length >= 2 ? true : null), 60000);
  await sleep(2000);
  assert.equal(office.jobs.length, 2, 'one job per copy');
  for (const [i, job] of office.jobs.entries()) {
    assert.equal(job.subarray(0, 5).toString(), '%PDF-', 'the queue passes the PDF through');
    const info = pdfInfo(job.toString('base64'), `a4-copy-${i + 1}.pdf`);
    assert.match(info, /Pages:\s+1\b/, info);
    const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
    // A4 wide; the page is as tall as the bill.
    assert.ok(size && Math.abs(Number(size[1]) - 595.28) < 1 && Number(size[2]) <= 842, `A4: ${info}`);
  }
  assert.ok(office.jobs[0].equals(office.jobs[1]), 'the PDF is built once and sent twice');
});

const toastText = (shell) => shell.execute(`return [...document.querySelectorAll('[role="status"], [data-toast], li[role="status"]')].map((e) => e.textContent).join(' | ');`);

test('direct printers: Test label in TSPL and ZPL reaches the label queue, Test card badge the card queue', async (t) => {
  assert.ok(process.env.KX_LABEL_PORT && process.env.KX_CARD_PORT, 'the suite points the Labels and Cards queues at loopback ports');
  const readers = await labelReaders();
  const labels = await rawPrinterListener(Number(process.env.KX_LABEL_PORT));
  t.after(() => labels.close());
  const cards = await rawPrinterListener(Number(process.env.KX_CARD_PORT));
  t.after(() => cards.close());
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await submitPassword(shell, DEMO_OWNER);
  await settledAt(shell, '/dashboard/');
  await openSettings(shell);

  await choose(shell, 'label-printer-name', 'Labels');
  const testLabel = async (count) => {
    await click(shell, '[data-testid="test-label"]');
    await until(`label job ${count}`, async () => (labels.jobs.length >= count ? true : null), 30000).catch(async (error) => {
      throw new Error(`${error.message}; toasts: ${await toastText(shell)}`);
    });
    return labels.jobs[count - 1];
  };
  const tspl = readers.decodeTspl(await testLabel(1));
  assert.equal(tspl.length, 1);
  assert.deepEqual(tspl[0].texts.map((x) => x.text), ['Sharma Stores', 'Test Product', 'Rs.99', 'Code: 8901030865123']);
  assert.deepEqual(tspl[0].barcodes.map((b) => [b.type, b.value]), [['EAN13', '8901030865123']]);
  await until('the sent toast', async () => ((await toastText(shell)).includes('Test label sent') ? true : null));
  await photograph(shell, 'direct-printers-test-label');

  await choose(shell, 'label-language', 'ZPL');
  const zpl = readers.decodeZpl(await testLabel(2));
  assert.equal(zpl.length, 1);
  assert.deepEqual(zpl[0].fields.map((f) => f.data), ['Sharma Stores', 'Test Product', 'Rs.99', 'Code: 8901030865123', '8901030865123']);
  assert.deepEqual(zpl[0].fields[4].barcode, { type: 'EAN13', height: 62, moduleWidth: 2 });

  await choose(shell, 'card-printer-name', 'Cards');
  await click(shell, '[data-testid="test-card"]');
  await until('the card job', async () => (cards.jobs.length >= 1 ? true : null), 30000).catch(async (error) => {
    throw new Error(`${error.message}; toasts: ${await toastText(shell)}`);
  });
  const [form] = readers.decodeCardForms(cards.jobs[0]);
  assert.deepEqual(form.texts.map((x) => x.text), ['Sharma Stores', 'Test Staff', 'Cashier']);
  assert.equal(form.barcode.value, 'STAFF-TEST-001');
  assert.equal(labels.jobs.length, 2, 'the badge never reaches the label printer');
  await photograph(shell, 'direct-printers-test-card');
});
