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

const LINK = 'upi://pay?pa=sharma@okaxis&pn=Sharma%20Stores&am=118.00&cu=INR&tn=INV%2F25-26%2F000018';
const BILL_NUMBER = 'INV/25-26/000018';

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

interface PrintOptions {
  nativeQr: boolean;
  drawer: boolean;
  items: number;
  billNumber: string;
  matchPreview: boolean;
}

async function printBill(options: PrintOptions) {
  await browser.page.goto(QUIET_PAGE);
  // The page build gives libraries a `process.env`; the bare bundle needs the same.
  await browser.page.addScriptTag({ content: 'window.process = window.process || { env: { NODE_ENV: "production" } };' });
  await browser.page.addScriptTag({ content: script });
  await installShellBridge(browser.page);
  const job = nextJob();
  const result = await inPageGlobal(
    browser.page,
    PRINTING_GLOBAL,
    async (bundle: Record<string, (...a: unknown[]) => unknown>, arg: PrintOptions & { port: number }) => {
      const orgSettings = {
        shop: {
          largeUpiQrOnReceipt: arg.nativeQr,
          printers: {
            receipt: { mode: 'auto', connection: 'network', host: '127.0.0.1', port: arg.port, autoCut: true, openCashDrawer: arg.drawer, matchPreview: arg.matchPreview, receiptPaperWidth: '80mm' },
            label: {},
          },
        },
      };
      const cart = Array.from({ length: arg.items }, (_, i) => ({ id: `rice-${i}`, name: `Basmati rice 1 kg pack ${i + 1}`, qty: 1, priceRupees: i === 0 ? 101 - arg.items : 1 }));
      const draft = bundle.buildDraftInvoice!({ cart, taxRatePercent: 18, now: () => new Date('2026-12-16T05:00:00.000Z') }) as Record<string, unknown>;
      const invoice = { ...draft, orgName: 'Sharma Stores', billNumber: arg.billNumber, invoiceKind: 'TAX', paymentMethod: 'UPI', upiVpa: 'sharma@okaxis', showUpiQr: true, customerName: 'Ravi Kumar' };
      const template = bundle.resolveShopInvoiceTemplate!('Sharma Stores', orgSettings, 'TAX');
      const fallbacks: string[] = [];
      const printed = await bundle.printShopInvoice!(
        { invoice, template, paperSize: '80mm', orgSettings },
        { onFallback: (message: string) => fallbacks.push(message) },
      );
      return { printed, fallbacks };
    },
    { ...options, port },
  );
  return { ...result, bytes: new Uint8Array(await job) };
}

describe('a tax bill on an 80 mm network printer', () => {
  it('prints the captured preview, with the barcode and UPI QR drawn by the printer', async () => {
    const { printed, fallbacks, bytes } = await printBill({ nativeQr: true, drawer: false, items: 3, billNumber: 'INV/25-26/000020', matchPreview: true });
    expect(fallbacks).toEqual([]);
    expect(printed).toMatchObject({ channel: 'direct', copies: 1, renderer: 'thermal_preview_native_qr' });
    const decoded = decodeEscPos(bytes);
    expect(decoded.rasters).toHaveLength(1);
    expect(decoded.rasters[0]!.widthBytes).toBe(70);
    expect(decoded.barcodes.map((b) => b.value)).toEqual(['102526000020']);
    expect(decoded.qrCodes).toHaveLength(1);
    expect(decoded.cuts).toHaveLength(1);
    writeFileSync(path.join(OUT_DIR, 'receipt-preview.png'), rasterToPng(decoded.rasters[0]!));
  });

  it('prints one raster, the bill barcode and the native UPI QR, one cut and the drawer pulse', async () => {
    const { printed, fallbacks, bytes } = await printBill({ nativeQr: true, drawer: true, items: 3, billNumber: BILL_NUMBER, matchPreview: false });
    expect(fallbacks).toEqual([]);
    expect(printed).toMatchObject({ channel: 'direct', copies: 1, renderer: 'thermal_canvas' });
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
    const { bytes } = await printBill({ nativeQr: false, drawer: false, items: 3, billNumber: BILL_NUMBER, matchPreview: false });
    const decoded = decodeEscPos(bytes);
    expect(decoded.qrCodes).toEqual([]);
    expect(decoded.pulses).toEqual([]);
    expect(decoded.cuts).toHaveLength(1);
    const file = path.join(OUT_DIR, 'receipt-raster-qr.png');
    writeFileSync(file, rasterToPng(decoded.rasters[0]!));
    const scanned = await scanWithZbar(file);
    expect(scanned).toHaveLength(1);
    const params = (link: string) => Object.fromEntries(new URLSearchParams(link.slice(link.indexOf('?') + 1)));
    expect(params(scanned[0]!)).toEqual(params(LINK));
  });

  // The harness hands the bytes to the shell tool as one argument, so the bill stays below its size limit.
  it('never cuts a long bill short: each added line makes the raster taller', async () => {
    const short = decodeEscPos((await printBill({ nativeQr: true, drawer: false, items: 3, billNumber: 'INV/25-26/000019', matchPreview: false })).bytes).rasters[0]!;
    const { bytes } = await printBill({ nativeQr: true, drawer: false, items: 20, billNumber: 'INV/25-26/000019', matchPreview: false });
    const raster = decodeEscPos(bytes).rasters[0]!;
    expect(raster.height).toBeGreaterThan(short.height + 17 * 15);
    writeFileSync(path.join(OUT_DIR, 'receipt-long.png'), rasterToPng(raster));
  });
});
