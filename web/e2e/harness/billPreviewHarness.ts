// A seeded tax bill on every paper, for the shell and browser suites until the bill pages land:
// `show` mounts its preview, `capture` rasterises it at 203 dpi and exports it as a PDF.
import { createElement as h } from 'react';
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { buildDraftInvoice, type ShopInvoice } from '../../counter/invoice';
import { resolveShopInvoiceTemplate, type InvoicePaperSize } from '../../counter/settings';
import {
  ensureCapturablePreviewElement,
  generateInvoicePdfBlob,
  InvoicePreviewRoot,
  printReceiptViaBrowser,
  printShopInvoice,
  rasterizeInvoicePreview,
  rasterizeInvoicePreviewCanvas,
  receiptPrintIdentity,
  ShopInvoicePrint,
  waitForPreviewPaint,
  type PrintResult,
} from '../../printing';
import { defaultPrintRuntimeServices, type ThermalRenderRequest } from '../../printing/runtime/PrintRuntime';
import { receiptRequest80mm } from './receiptRequest';

const SETTINGS = {
  shop: {
    brandName: 'Sharma Stores',
    taxInvoice: {
      displayName: 'Sharma Stores',
      address: '12 Main Bazaar, Jaipur, Rajasthan 302001',
      phone: '9812345670',
      gstin: '08AAKFS4321M1ZV',
      termsText: 'Goods once sold will not be taken back.\nExchange within 7 days with the bill.',
      showBarcode: true,
    },
  },
};

const INVOICE: ShopInvoice = {
  ...buildDraftInvoice({
    cart: [
      { id: 'a', name: 'Toor Dal 1 kg', qty: 2, priceRupees: 150, hsnSac: '0713', unit: 'Pkt' },
      { id: 'b', name: 'Basmati Rice 5 kg', qty: 1, priceRupees: 620, hsnSac: '1006', unit: 'Bag' },
      { id: 'c', name: 'Sunflower Oil 1 L', qty: 3, priceRupees: 145, hsnSac: '1512', unit: 'Btl' },
    ],
    taxRatePercent: 5,
    billNumber: 'INV/25-26/000018',
    orgName: 'Sharma Stores',
    paymentMethod: 'UPI',
    customerName: 'Ravi Kumar',
    customerPhone: '9876543210',
    cashierName: 'Priya Verma',
    now: () => new Date('2025-06-01T10:00:00Z'),
  }),
  upiVpa: 'sharmastores@okaxis',
};

let root: Root | null = null;

const marginFor = (paper: InvoicePaperSize) => (paper === 'A4' || paper === 'A4_HALF' ? 10 : 0);

/** The shop's logo as its settings name it (the stand-in serves the demo shop's); none by default. */
let logoUrl: string | null = null;

function templateFor(paper: InvoicePaperSize) {
  const settings = { shop: { ...SETTINGS.shop, logoUrl } };
  return { ...resolveShopInvoiceTemplate('Sharma Stores', settings, 'TAX'), paperSize: paper, printMarginMm: marginFor(paper) };
}

/** The logo the next previews and prints show, or none. */
export function useLogo(url: string | null): void {
  logoUrl = url;
}

/** The preview's logo once it has loaded: its drawn size, or null when there is none or it failed. */
export function logoState(): { width: number; height: number } | null {
  const img = document.querySelector<HTMLImageElement>('#shop-invoice-preview-content img.invoice-logo');
  return img && img.complete && img.naturalWidth > 0 ? { width: img.naturalWidth, height: img.naturalHeight } : null;
}

export function show(paper: InvoicePaperSize): void {
  let host = document.getElementById('kx-bill-harness');
  if (!host) {
    host = document.createElement('div');
    host.id = 'kx-bill-harness';
    host.style.cssText = 'position:fixed;inset:0;z-index:2147483646;overflow:auto;background:#e4e4e7;padding:16px';
    document.body.append(host);
    root = createRoot(host);
  }
  const margin = marginFor(paper);
  const template = templateFor(paper);
  const view = root as Root;
  flushSync(() =>
    view.render(
      h(
        InvoicePreviewRoot,
        { paperSize: paper, printMarginMm: margin, printIdentity: receiptPrintIdentity(INVOICE), framed: true },
        h(ShopInvoicePrint, { invoice: INVOICE, template, a4PreviewScale: 'none' }),
      ),
    ),
  );
}

export interface BillCapture {
  widthPx: number;
  heightPx: number;
  rasterWidthPx: number;
  widthMm: number;
  /** Share of dark pixels: a blank capture (an empty or tainted canvas) has none. */
  darkShare: number;
  pdfBase64: string;
  fileName: string;
  png: string;
}

export async function capture(): Promise<BillCapture> {
  const element = document.getElementById('shop-invoice-preview-content');
  if (!element) throw new Error('no preview mounted');
  const raster = await rasterizeInvoicePreview(element, 203);
  const image = await new Promise<HTMLImageElement>((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('raster did not load'));
    img.src = raster.dataUrl;
  });
  const { blob, fileName } = await generateInvoicePdfBlob({ fileName: 'Bill #18/25-26' });
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let text = '';
  for (const byte of bytes) text += String.fromCharCode(byte);
  const canvas = document.createElement('canvas');
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('no canvas');
  context.drawImage(image, 0, 0);
  const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
  let dark = 0;
  for (let i = 0; i < pixels.length; i += 4) if ((pixels[i] ?? 255) < 128) dark += 1;
  return {
    widthPx: image.naturalWidth,
    heightPx: image.naturalHeight,
    rasterWidthPx: raster.widthPx,
    widthMm: raster.widthMm,
    darkShare: dark / (pixels.length / 4),
    pdfBase64: btoa(text),
    fileName,
    png: raster.dataUrl,
  };
}

/** Prints the bill on A4 as the counter does: in the shell that is the silent PDF to this PC's receipt printer. */
export function printA4(copies: number): Promise<PrintResult> {
  return printShopInvoice({
    invoice: INVOICE,
    template: templateFor('A4'),
    paperSize: 'A4',
    printMarginMm: marginFor('A4'),
    copies,
    orgSettings: SETTINGS,
    bypassDedupe: true,
  });
}

export interface DialogPrintEnd {
  /** Milliseconds from the call to the print's end. */
  endedAfterMs: number;
  completions: number;
  /** The page left print mode (its class and variables gone). */
  pageRestored: boolean;
}

/** Prints the 80 mm bill through the web view's print dialog; resolves when the print has ended. */
export async function printThroughDialog(): Promise<DialogPrintEnd> {
  const started = performance.now();
  let completions = 0;
  await printReceiptViaBrowser(
    { invoice: INVOICE, template: templateFor('80mm'), paperSize: '80mm', printMarginMm: 0 },
    { onComplete: () => (completions += 1) },
  );
  const endedAfterMs = Math.round(performance.now() - started);
  await new Promise((resolve) => setTimeout(resolve, 50));
  return {
    endedAfterMs,
    completions,
    pageRestored:
      !document.body.classList.contains('printing-shop-invoice') &&
      document.documentElement.style.getPropertyValue('--invoice-page-size') === '',
  };
}

export interface CaptureParity {
  width: number;
  height: number;
  /** Pixels whose colour differs between the preview's own copy and the rasteriser's drawing. */
  differingPixels: number;
}

function pixelsOf(canvas: HTMLCanvasElement): Uint8ClampedArray {
  const context = canvas.getContext('2d');
  if (!context) throw new Error('no canvas');
  return context.getImageData(0, 0, canvas.width, canvas.height).data;
}

/**
 * The shown preview captured at 203 dpi both ways: the one-pass copy every print uses and the
 * page-element rasteriser itself. The two must agree to the pixel, so every raster and PDF made
 * from them does.
 */
export async function captureParity(): Promise<CaptureParity> {
  const element = document.getElementById('shop-invoice-preview-content');
  if (!element) throw new Error('no preview mounted');
  const own = await rasterizeInvoicePreviewCanvas(element, 203, { skipClone: true });
  const library = await rasterizeInvoicePreviewCanvas(element, 203, { skipClone: true, viaLibrary: true });
  if (own.width !== library.width || own.height !== library.height) {
    throw new Error(`captures differ in size: ${own.width}x${own.height} and ${library.width}x${library.height}`);
  }
  const a = pixelsOf(own);
  const b = pixelsOf(library);
  let differingPixels = 0;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2] || a[i + 3] !== b[i + 3]) differingPixels += 1;
  }
  return { width: own.width, height: own.height, differingPixels };
}

export interface ReceiptParity {
  /** The printed bytes of each way of building the receipt, in the order below. */
  lengths: number[];
  /** Ways whose bytes differ from the first's. */
  differing: string[];
}

function receiptRequest(invoice: ShopInvoice): ThermalRenderRequest {
  return receiptRequest80mm(invoice, templateFor('80mm'), SETTINGS);
}

/**
 * The bill's receipt as the printer gets it through the off-screen preview, three ways: built
 * afresh and captured at once; built, painted over two frames, then captured; built over the
 * kept preview of another bill. A capture that depended on a painted frame, or on what the kept
 * preview showed before, would print different bytes.
 */
export async function receiptParity(): Promise<ReceiptParity> {
  const services = defaultPrintRuntimeServices();
  const request = receiptRequest(INVOICE);
  const other: ShopInvoice = { ...INVOICE, billNumber: 'INV/25-26/000017', items: INVOICE.items.slice(0, 1) };
  const ways: Array<[string, () => Promise<Uint8Array>]> = [
    ['afresh', () => services.renderPreviewReceipt(request)],
    [
      'after two painted frames',
      async () => {
        const { element } = await ensureCapturablePreviewElement({ invoice: INVOICE, template: request.job.template as never, paperSize: '80mm', printMarginMm: 0, allowLivePreview: false, orgSettings: SETTINGS });
        await waitForPreviewPaint(element);
        return services.renderPreviewReceipt(request);
      },
    ],
    [
      'over the kept preview of another bill',
      async () => {
        await services.renderPreviewReceipt(receiptRequest(other));
        return services.renderPreviewReceipt(request);
      },
    ],
  ];
  const printed: Uint8Array[] = [];
  for (const [, build] of ways) {
    services.resetCaptureMount();
    try {
      printed.push(await build());
    } finally {
      services.resetCaptureMount();
    }
  }
  const same = (a: Uint8Array, b: Uint8Array) => a.length === b.length && a.every((byte, i) => byte === b[i]);
  return { lengths: printed.map((bytes) => bytes.length), differing: ways.filter((_, i) => !same(printed[0]!, printed[i]!)).map(([name]) => name) };
}
