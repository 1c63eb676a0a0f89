// Printing from an ordinary browser through the Print Bridge: the bridge program on loopback
// port 9101, the public setup page without sign-in, and Direct printers connecting to it and
// sending the test receipt to a network printer (a listener of this test) whose bytes are read
// back. The bridge is told that the listener's port is a printer port. Then price labels: the
// inventory page's batch and one variant's label, and a purchase voucher's "Print barcodes", go
// through the bridge to a raw "Labels" queue of the suite's private print scheduler, which hands
// the TSPL to another listener of this test.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { createServer, type AddressInfo, type Server } from 'node:net';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { decodeEscPos } from '../printing/escpos/decodeEscPos.testkit';
import { decodeTspl } from '../printing/labels/decodeLabels.testkit';
import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { pageFetch, postJson } from './harness/pageFetch';
import { BUILD_DIR } from './harness/paths';

const OUTPUT = path.resolve(__dirname, 'output');
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;
const BRIDGE_PORT = 9101;
const BRIDGE = path.join(BUILD_DIR, 'print-bridge', 'print-bridge');

let cloud: CloudStandIn;
let browser: BrowserSession;
let printer: Server;
let printerPort = 0;
let bridge: ChildProcess | null = null;
let labelQueue: Server;
let labelQueuePort = 0;
const LABEL_QUEUE = 'Labels';

async function photograph(page: Page, name: string): Promise<void> {
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(OUTPUT, `${name}-${size.width}x${size.height}.png`), fullPage: false });
  }
  await page.setViewportSize(SIZES[0]);
}

/** Starts the bridge program and waits for its listening line; a taken port fails the suite clearly. */
function startBridge(): Promise<void> {
  return new Promise((resolve, reject) => {
    const child = spawn(BRIDGE, [], {
      env: {
        ...process.env,
        PRINT_BRIDGE_PORT: String(BRIDGE_PORT),
        PRINT_BRIDGE_HOSTING_ORIGIN: cloud.origin,
        PRINT_BRIDGE_PRINTER_PORTS: String(printerPort),
      },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    const timer = setTimeout(() => reject(new Error(`print-bridge did not start: ${output}`)), 10_000);
    const read = (chunk: Buffer) => {
      output += chunk.toString();
      if (output.includes(`Dravelle print bridge listening on http://127.0.0.1:${BRIDGE_PORT}`)) {
        clearTimeout(timer);
        bridge = child;
        resolve();
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`print-bridge ended (${code}); is port ${BRIDGE_PORT} taken? ${output}`));
    });
  });
}

async function stopBridge(): Promise<void> {
  const child = bridge;
  bridge = null;
  if (!child || child.exitCode !== null) return;
  await new Promise<void>((resolve) => {
    child.removeAllListeners('exit');
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
  });
}

function nextJob(on: Server = printer): Promise<Buffer> {
  return new Promise((resolve) => {
    on.once('connection', (socket) => {
      const chunks: Buffer[] = [];
      socket.on('data', (chunk) => chunks.push(chunk));
      socket.on('end', () => resolve(Buffer.concat(chunks)));
    });
  });
}

beforeAll(async () => {
  mkdirSync(OUTPUT, { recursive: true });
  printer = createServer();
  await new Promise<void>((resolve) => printer.listen(0, '127.0.0.1', resolve));
  printerPort = (printer.address() as AddressInfo).port;
  labelQueue = createServer();
  await new Promise<void>((resolve) => labelQueue.listen(0, '127.0.0.1', resolve));
  labelQueuePort = (labelQueue.address() as AddressInfo).port;
  // The suite's private scheduler (CUPS_SERVER): a raw queue handing its jobs to the listener.
  if (!process.env.CUPS_SERVER) throw new Error('the browser suite starts a private print scheduler (CUPS_SERVER)');
  execFileSync('lpadmin', ['-p', LABEL_QUEUE, '-E', '-v', `socket://127.0.0.1:${labelQueuePort}`, '-m', 'raw']);
  cloud = await CloudStandIn.start();
  browser = await openBrowser(cloud);
  await startBridge();
});

afterAll(async () => {
  await stopBridge();
  await browser?.close();
  await cloud?.stop();
  printer?.close();
  labelQueue?.close();
  if (process.env.CUPS_SERVER) execFileSync('lpadmin', ['-x', LABEL_QUEUE]);
});

describe('printing from a browser through the Print Bridge', () => {
  it('shows the public setup page connected to the bridge, without sign-in', async () => {
    const { page } = browser;
    await page.goto('/print-bridge');
    await page.getByText('WINDOWS PRINT HELPER').waitFor();
    await page.getByRole('heading', { name: 'Dravelle Print Bridge' }).waitFor();
    await page.getByText('Print bridge connected').waitFor({ timeout: 20_000 });
    expect(await page.getByTestId('official-link').textContent()).toBe(`${cloud.origin}/print-bridge`);
    const steps = await page.getByTestId('print-bridge-steps').locator('li').allTextContents();
    expect(steps).toHaveLength(4);
    expect(steps[0]).toBe('Best: install the Kalvendrix Windows app — printing is built in.');
    expect(steps[2]).toBe('Stay on this PC (not a phone). Click Connect printers and allow local network access if Chrome asks.');
    expect(steps[3]).toBe('Open Invoice settings → Direct printers → Test receipt.');
    await photograph(page, 'print-bridge-page');
    // The download link leads to the launcher the stand-in serves.
    const href = await page.getByRole('link', { name: 'Download Print Bridge' }).getAttribute('href');
    expect(href).toBe('/downloads/dravelle-print-bridge.vbs');
    const launcher = await pageFetch(page, href!);
    expect(launcher.ok && launcher.status).toBe(200);
    expect(launcher.ok && launcher.text).toContain('Print Bridge is running in the background.');
  });

  it('connects Direct printers to the bridge and sends the test receipt to a network printer', async () => {
    const { page } = browser;
    await stopBridge();
    await page.goto('/login');
    await page.evaluate(() => localStorage.clear());
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
    expect(signIn.ok && signIn.status).toBe(200);
    await page.goto('/shop/b/_/invoices/settings/');
    // The owner's settings open on the shop's details; the printers live under "Printing".
    const printingTab = page.getByRole('tab', { name: /^Print(ing)?$/ });
    await printingTab.first().click({ timeout: 30_000 });
    const card = page.getByTestId('direct-printers-card');
    await card.waitFor({ timeout: 30_000 });
    const connect = card.getByTestId('connect-printers');
    await connect.waitFor({ timeout: 20_000 });
    await card.scrollIntoViewIfNeeded();
    await photograph(page, 'direct-printers-setup-required');

    await startBridge();
    await connect.click();
    await card.getByTestId('print-setup-panel').getByText('Print bridge connected').waitFor({ timeout: 20_000 });
    expect(await card.getByTestId('direct-print-status').textContent()).toBe('Print bridge connected');
    await card.getByTestId('receipt-connection').selectOption('network');
    await card.getByTestId('receipt-host').fill('127.0.0.1');
    await card.getByTestId('receipt-port').fill(String(printerPort));
    const job = nextJob();
    await card.getByTestId('test-receipt').click();
    const bytes = await job;
    const decoded = decodeEscPos(new Uint8Array(bytes));
    const text = decoded.lines.map((line) => line.text.trim());
    expect(text).toEqual(expect.arrayContaining(['Sharma Stores', 'TEST RECEIPT']));
    expect(text.some((line) => /^TOTAL\s+Rs\.35\.00$/.test(line))).toBe(true);
    expect(decoded.cuts).toHaveLength(1);
    await page.getByText('Test receipt sent').waitFor();
    await card.getByTestId('print-setup-panel').scrollIntoViewIfNeeded();
    await photograph(page, 'direct-printers-bridge-connected');
  });
});

/** A photo of the 1 kg atta's barcode, as the counter's picture scanner tests use it. */
const ATTA = '8906104500014';
const ATTA_PICTURE = path.resolve(__dirname, '../counter/scan/fixtures/ean13.png');

const SHOP_HEADERS = { 'Content-Type': 'application/json', 'X-Organization-Id': DEMO_SHOP.id, 'X-Branch-Id': DEMO_SHOP.mainBranchId };

interface StockRow {
  id: string;
  name: string;
  barcode: string | null;
  sellPaise: string | null;
}

/** Stickers in a TSPL job: each block prints its stickers (one or two across) that many times. */
function printedCodes(bytes: Buffer): string[] {
  return decodeTspl(new Uint8Array(bytes)).flatMap((block) =>
    Array.from({ length: block.prints }, () => block.barcodes.map((b) => b.value)).flat(),
  );
}

function printedTexts(bytes: Buffer): string[] {
  return decodeTspl(new Uint8Array(bytes)).flatMap((block) => block.texts.map((t) => t.text));
}

describe('price labels to the label queue', () => {
  let stock: StockRow[] = [];
  let a: StockRow;
  let b: StockRow;

  it('prints a batch from the inventory page: one code scanned three times, another twice', async () => {
    const { page } = browser;
    const answer = await pageFetch(page, '/api/v1/shop/inventory', { headers: SHOP_HEADERS });
    expect(answer.ok && answer.status).toBe(200);
    const data = (answer.ok ? answer.json : null) as { data: StockRow[] | { items: StockRow[] } };
    stock = Array.isArray(data.data) ? data.data : data.data.items;
    const labelled = stock.filter((row) => /^\d{13}$/.test(row.barcode ?? '') && Number(row.sellPaise) > 0);
    [a, b] = labelled as [StockRow, StockRow];
    expect(b).toBeTruthy();
    await page.evaluate((queue) => localStorage.setItem('dravelle.print.devicePrinterIds', JSON.stringify({ label: queue })), LABEL_QUEUE);

    await page.goto('/shop/b/_/inventory');
    await page.getByTestId('product-row').first().waitFor({ timeout: 30_000 });
    await page.getByRole('button', { name: 'Print barcodes' }).click();
    const dialog = page.getByTestId('barcode-print-dialog');
    await dialog.getByText('Pick a product, then choose the variant and label count.', { exact: false }).waitFor();
    expect(await dialog.getByTestId('label-summary').textContent()).toBe('Add rows above');
    await photograph(page, 'labels-batch-empty');

    const scan = dialog.getByPlaceholder('Scan or type barcode');
    for (const code of [a.barcode, a.barcode, a.barcode, b.barcode, b.barcode]) {
      await scan.fill(code!);
      await scan.press('Enter');
      await expect.poll(() => scan.inputValue()).toBe('');
    }
    await expect.poll(() => dialog.getByTestId('label-summary').textContent()).toBe('5 label(s) across 2 item(s)');
    expect(await dialog.getByRole('spinbutton', { name: 'Copies' }).evaluateAll((boxes) => boxes.map((x) => (x as HTMLInputElement).value))).toEqual(['3', '2']);
    await scan.fill('0000000');
    await scan.press('Enter');
    await dialog.getByText('No product for this barcode').waitFor();
    await scan.fill('');
    await photograph(page, 'labels-batch-filled');

    await dialog.getByTestId('label-fields-trigger').click();
    await page.getByTestId('label-fields').getByTestId('label-preview').waitFor();
    await photograph(page, 'labels-fields-popover');
    await page.keyboard.press('Escape');

    const job = nextJob(labelQueue);
    await dialog.getByRole('button', { name: 'Print', exact: true }).click();
    const bytes = await job;
    expect(printedCodes(bytes).sort()).toEqual([a.barcode, a.barcode, a.barcode, b.barcode, b.barcode].sort());
    const price = (paise: string | null) => `Rate Rs.${new Intl.NumberFormat('en-IN').format(Number(paise) / 100)}/-`;
    if (Number(a.sellPaise) % 100 === 0) expect(printedTexts(bytes)).toContain(price(a.sellPaise));
    expect(printedTexts(bytes)).toContain('Sharma Stores');
    await page.getByText('5 labels across 2 items.').waitFor();
    await dialog.waitFor({ state: 'detached' });
  });

  it('prints one variant\'s label from its row with the copies chosen', async () => {
    const { page } = browser;
    const row = page.getByTestId('variant-row').filter({ hasText: a.barcode! }).first();
    const button = (await row.count()) > 0 ? row.getByRole('button', { name: 'Print label' }) : page.getByRole('button', { name: 'Print label' }).first();
    await button.click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('heading', { name: 'Print label' }).waitFor();
    await dialog.getByTestId('label-preview').waitFor();
    await photograph(page, 'labels-variant-small');
    await dialog.getByRole('button', { name: 'Full label' }).click();
    await dialog.getByRole('button', { name: '5', exact: true }).click();
    await dialog.getByRole('button', { name: 'Print 5' }).waitFor();
    await photograph(page, 'labels-variant-full');
    const printed = (await dialog.getByTestId('label-preview').getAttribute('data-size')) === 'full';
    expect(printed).toBe(true);
    const job = nextJob(labelQueue);
    await dialog.getByRole('button', { name: 'Print 5' }).click();
    const codes = printedCodes(await job);
    expect(codes).toHaveLength(5);
    expect(new Set(codes).size).toBe(1);
    await page.getByText('5 label(s) printing silently.').waitFor();
  });

  it('prints a purchase voucher\'s stock lines with their quantities as copies', async () => {
    const { page } = browser;
    const suppliers = await pageFetch(page, '/api/v1/shop/suppliers', { headers: SHOP_HEADERS });
    const supplierList = (suppliers.ok ? suppliers.json : null) as { data: { id: string }[] | { items: { id: string }[] } };
    const supplier = (Array.isArray(supplierList.data) ? supplierList.data : supplierList.data.items)[0]!;
    const created = await pageFetch(page, '/api/v1/shop/purchases', {
      method: 'POST',
      headers: SHOP_HEADERS,
      body: JSON.stringify({
        intent: 'draft',
        supplierId: supplier.id,
        billNumber: 'LBL-77',
        lines: [
          { inventoryItemId: a.id, productName: a.name, quantity: 2, rateRupees: 10 },
          { inventoryItemId: b.id, productName: b.name, quantity: 1.6, rateRupees: 10 },
          { productName: 'Unlinked sample', quantity: 4, rateRupees: 5 },
        ],
      }),
    });
    expect(created.ok && created.status).toBe(201);
    const purchase = (created.ok ? created.json : null) as { data?: { id: string }; id?: string };
    const id = purchase.data?.id ?? purchase.id!;
    await page.goto(`/shop/b/_/purchases/_?nativeId=${encodeURIComponent(id)}`);
    await page.getByText('Purchase invoice').waitFor({ timeout: 30_000 });
    await page.getByRole('button', { name: 'Print barcodes' }).click();
    const dialog = page.getByTestId('barcode-print-dialog');
    await expect.poll(() => dialog.getByTestId('label-summary').textContent(), { timeout: 20_000 }).toBe('4 label(s) across 2 item(s)');
    // The counter's picture scanner adds the atta from a photo of its barcode.
    const known = [a.barcode, b.barcode].includes(ATTA);
    await dialog.getByTestId('camera-scan-file').setInputFiles(ATTA_PICTURE);
    await expect.poll(() => dialog.getByTestId('label-summary').textContent()).toBe(`5 label(s) across ${known ? 2 : 3} item(s)`);
    await photograph(page, 'labels-voucher-batch');
    const job = nextJob(labelQueue);
    await dialog.getByRole('button', { name: 'Print', exact: true }).click();
    expect(printedCodes(await job).sort()).toEqual([a.barcode, a.barcode, b.barcode, b.barcode, ATTA].sort());
    await page.getByText(`5 labels across ${known ? 2 : 3} items.`).waitFor();
  });
});
