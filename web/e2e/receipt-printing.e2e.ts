// A tax bill printed in real Chromium through the real shell's printing commands
// (tools/shell-invoke): the canvas receipt is drawn on a real canvas, sent with print_raw_tcp to
// a listener on loopback, read back and checked dot for dot; its raster is written as a PNG.
import { mkdirSync, writeFileSync } from 'node:fs';
import { createServer, type AddressInfo, type Server } from 'node:net';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { decodeEscPos, rasterToPng, scanWithZbar } from '../printing/escpos/decodeEscPos.testkit';
import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { QUIET_PAGE, REPO_ROOT } from './harness/paths';
import { exposeShell, inPageGlobal, installShellBridge, PrivateShell } from './harness/shellBridge';
import { bundlePrinting, PRINTING_GLOBAL } from './printing.bundle';

const OUT_DIR = process.env.KX_PRINT_PROOF_DIR ?? path.join(REPO_ROOT, 'build', 'print-proof');

let cloud: CloudStandIn;
let browser: BrowserSession;
let shell: PrivateShell;
let script: string;
let listener: Server;
let port = 0;

function nextJob(): Promise<Buffer> {
  return new Promise((resolve) => {
    listener.once('connection', (socket) => {
      const chunks: Buffer[] = [];
      socket.on('data', (chunk) => chunks.push(chunk));
      socket.on('end', () => resolve(Buffer.concat(chunks)));
    });
  });
}

const INVOICE = {
  orgName: 'Sharma Stores',
  billNumber: 'INV/25-26/000018',
  invoiceKind: 'TAX',
  paymentMethod: 'UPI',
  upiVpa: 'sharma@okaxis',
  showUpiQr: true,
  totalPaise: '11800',
  gstPaise: '1800',
  pricing: {},
  einvoice: null,
  items: [],
  createdAt: '2026-12-16T05:00:00.000Z',
};

const LINK = 'upi://pay?pa=sharma%40okaxis&pn=Sharma%20Stores&am=118.00&cu=INR&tn=INV%2F25-26%2F000018';

function receiptDocument(items: number) {
  return {
    layout: { paper: '80mm', dpi: 203, compact: true, marginMm: 0, safeInsetMm: 3, widthMm: 80 },
    displayName: 'SHARMA STORES',
    documentTitle: 'Tax Invoice',
    documentNumberLabel: 'Bill #',
    gstin: '08AABCS1234M1Z2',
    address: '12 Station Road, Jaipur',
    contactLine: '9876500000',
    billNumber: INVOICE.billNumber,
    metaRows: [
      { label: 'Date', value: '16/12/2026, 10:30 am' },
      { label: 'Customer', value: 'Ravi Kumar' },
    ],
    lineItems: Array.from({ length: items }, (_, i) => ({ name: `Basmati rice 1 kg pack ${i + 1}`, hsnSac: '1006', qty: '1', rate: '100.00', amount: '100.00' })),
    totals: [
      { label: 'Taxable value', value: '100.00' },
      { label: 'CGST (9.00%)', value: '9.00' },
      { label: 'SGST (9.00%)', value: '9.00' },
      { label: 'Total', value: '118.00', bold: true },
    ],
    termsText: 'Subject to local jurisdiction. E. & O.E.',
    upiQr: { uri: LINK, label: 'Pay via this', sizePx: 128, vpa: 'sharma@okaxis', amountText: '118.00' },
    barcode: { value: '102526000018', displayNumber: INVOICE.billNumber },
    footerText: 'Thank you, visit again',
  };
}

beforeAll(async () => {
  mkdirSync(OUT_DIR, { recursive: true });
  shell = PrivateShell.create('kx-printing-');
  listener = createServer();
  await new Promise<void>((resolve) => listener.listen(0, '127.0.0.1', resolve));
  port = (listener.address() as AddressInfo).port;
  [cloud, script] = await Promise.all([CloudStandIn.start(), bundlePrinting()]);
  browser = await openBrowser(cloud);
  await exposeShell(browser.page, shell);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
  shell?.remove();
  listener?.close();
});

async function printBill(options: { nativeQr: boolean; drawer: boolean; items: number; billNumber: string }) {
  await browser.page.goto(QUIET_PAGE);
  await browser.page.addScriptTag({ content: script });
  await installShellBridge(browser.page);
  const job = nextJob();
  const result = await inPageGlobal(
    browser.page,
    PRINTING_GLOBAL,
    async (bundle: Record<string, (...a: unknown[]) => unknown>, arg: Record<string, unknown>) => {
      const printers = {
        receipt: { mode: 'auto', connection: 'network', host: '127.0.0.1', port: arg.port, autoCut: true, openCashDrawer: arg.drawer, matchPreview: false, receiptPaperWidth: '80mm' },
        label: { mode: 'auto' },
      };
      bundle.useCanvasReceipts!(printers, arg.document);
      return bundle.printShopInvoice!({
        invoice: { ...(arg.invoice as object), billNumber: arg.billNumber },
        template: {},
        paperSize: '80mm',
        orgSettings: { shop: { largeUpiQrOnReceipt: arg.nativeQr } },
      });
    },
    { port, drawer: options.drawer, nativeQr: options.nativeQr, invoice: INVOICE, document: receiptDocument(options.items), billNumber: options.billNumber },
  );
  return { result, bytes: new Uint8Array(await job) };
}

describe('a tax bill on an 80 mm network printer', () => {
  it('prints one raster, the bill barcode and the native UPI QR, one cut and the drawer pulse', async () => {
    const { result, bytes } = await printBill({ nativeQr: true, drawer: true, items: 3, billNumber: INVOICE.billNumber });
    expect(result).toMatchObject({ channel: 'direct', copies: 1, renderer: 'thermal_canvas' });
    expect(Array.from(bytes.slice(0, 4))).toEqual([29, 87, 48, 2]);
    const decoded = decodeEscPos(bytes);
    expect(decoded.rasters).toHaveLength(1);
    const [raster] = decoded.rasters;
    expect(raster!.widthBytes * 8).toBe(560);
    expect(raster!.height % 8).toBe(0);
    expect(decoded.barcodes).toHaveLength(1);
    expect(decoded.barcodes[0]).toMatchObject({ codeSet: 'C', value: '102526000018' });
    expect(decoded.barcodes[0]!.widthDots).toBeLessThanOrEqual(560);
    expect(decoded.qrCodes.map((q) => q.data)).toEqual([LINK]);
    expect(decoded.cuts).toHaveLength(1);
    expect(decoded.pulses).toHaveLength(1);
    writeFileSync(path.join(OUT_DIR, 'receipt-native-qr.png'), rasterToPng(raster!));
  });

  it('draws the UPI QR into the raster when the printer does not, and a scanner reads the link from it', async () => {
    const { bytes } = await printBill({ nativeQr: false, drawer: false, items: 3, billNumber: INVOICE.billNumber });
    const decoded = decodeEscPos(bytes);
    expect(decoded.qrCodes).toEqual([]);
    expect(decoded.pulses).toEqual([]);
    expect(decoded.cuts).toHaveLength(1);
    const file = path.join(OUT_DIR, 'receipt-raster-qr.png');
    writeFileSync(file, rasterToPng(decoded.rasters[0]!));
    expect(await scanWithZbar(file)).toContain(LINK);
  });

  it('never cuts a long bill short: 60 lines come out in one raster as tall as they need', async () => {
    const { bytes } = await printBill({ nativeQr: true, drawer: false, items: 60, billNumber: 'INV/25-26/000019' });
    const raster = decodeEscPos(bytes).rasters[0]!;
    expect(raster.height).toBeGreaterThan(1918);
    writeFileSync(path.join(OUT_DIR, 'receipt-long.png'), rasterToPng(raster));
  });
});
