// The receipt print benchmark, run inside a page (the real shell or Chromium): an 80 mm bill of
// 30 lines turned into printer bytes through the preview capture and through the canvas receipt,
// timed against the paper the printer needs for it; and, in the shell, the job queue's throughput
// to loopback printers.
import { buildDraftInvoice, type ShopInvoice } from '../../counter/invoice';
import { resolveShopInvoiceTemplate } from '../../counter/settings';
import {
  applyInvoicePrintVariables,
  clearInvoicePrintVariables,
  dispatchRawPrint,
  printJobQueue,
  rasterizeInvoicePreviewCanvas,
  resolvePaperLayout,
  setPreviewCaptureTools,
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
      termsText: 'Goods once sold will not be taken back.',
      showBarcode: true,
    },
  },
};

/** A thermal head prints 8 dots per mm; a common receipt printer feeds 250 mm a second. */
const DOTS_PER_MM = 8;
const PAPER_MM_PER_SECOND = 250;

function thirtyLineBill(): ShopInvoice {
  const cart = Array.from({ length: 30 }, (_, n) => ({
    id: `line-${n}`,
    name: `Item ${n + 1} ${['Toor Dal 1 kg', 'Basmati Rice 5 kg', 'Sunflower Oil 1 L', 'Assam Tea 250 g'][n % 4]}`,
    qty: 1 + (n % 3),
    priceRupees: 20 + n * 7,
    hsnSac: '1006',
    unit: 'Pcs',
  }));
  return {
    ...buildDraftInvoice({
      cart,
      taxRatePercent: 5,
      billNumber: 'INV/25-26/000030',
      orgName: 'Sharma Stores',
      paymentMethod: 'UPI',
      cashierName: 'Priya Verma',
      now: () => new Date('2025-06-01T10:00:00Z'),
    }),
    upiVpa: 'sharmastores@okaxis',
  };
}

function request(): ThermalRenderRequest {
  const template = { ...resolveShopInvoiceTemplate('Sharma Stores', SETTINGS, 'TAX'), paperSize: '80mm' as const, printMarginMm: 0 };
  return receiptRequest80mm(thirtyLineBill(), template, SETTINGS);
}

/** Rows of every GS v 0 raster in a stream (its height, padded to whole bands by the encoder). */
export function rasterRows(bytes: Uint8Array): number {
  let rows = 0;
  for (let i = 0; i + 7 < bytes.length; i += 1) {
    if (bytes[i] === 29 && bytes[i + 1] === 118 && bytes[i + 2] === 48) {
      const widthBytes = (bytes[i + 4] ?? 0) + 256 * (bytes[i + 5] ?? 0);
      const height = (bytes[i + 6] ?? 0) + 256 * (bytes[i + 7] ?? 0);
      rows += height;
      i += 7 + widthBytes * height;
    }
  }
  return rows;
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? (sorted[mid] ?? 0) : ((sorted[mid - 1] ?? 0) + (sorted[mid] ?? 0)) / 2;
};

export interface RasterBenchFigure {
  runs: number;
  medianMs: number;
  maxMs: number;
  rows: number;
  paperMs: number;
  /** Median time as a share of the paper time, in per cent. */
  sharePercent: number;
  bytes: number;
}

async function measure(runs: number, render: () => Promise<Uint8Array>): Promise<RasterBenchFigure> {
  const times: number[] = [];
  let last: Uint8Array = new Uint8Array();
  await render(); // warm: the rasteriser's and QR writer's modules load on first use
  for (let i = 0; i < runs; i += 1) {
    const started = performance.now();
    last = await render();
    times.push(performance.now() - started);
  }
  const rows = rasterRows(last);
  const paperMs = (rows / DOTS_PER_MM / PAPER_MM_PER_SECOND) * 1000;
  const medianMs = median(times);
  return {
    runs,
    medianMs: Math.round(medianMs * 10) / 10,
    maxMs: Math.round(Math.max(...times) * 10) / 10,
    rows,
    paperMs: Math.round(paperMs),
    sharePercent: Math.round((medianMs / paperMs) * 1000) / 10,
    bytes: last.length,
  };
}

function captureTools(viaLibrary: boolean) {
  return {
    applyLayout: (paperSize: string, margin: number | undefined) => applyInvoicePrintVariables(resolvePaperLayout(paperSize, margin)),
    clearLayout: () => clearInvoicePrintVariables(),
    capture: (element: HTMLElement) => rasterizeInvoicePreviewCanvas(element, 203, { skipClone: true, viaLibrary }),
  };
}

/**
 * Rasterise + encode of the 30-line bill, `runs` times each way; `previewLibrary` is the preview
 * path with the capture drawn by the page rasteriser itself (the way every print went before the
 * one-pass copy), measured in the same run for comparison.
 */
export async function rasterBench(runs: number): Promise<{ preview: RasterBenchFigure; previewLibrary: RasterBenchFigure; canvas: RasterBenchFigure }> {
  const services = defaultPrintRuntimeServices();
  const req = request();
  const previewRun = async () => {
    try {
      return await services.renderPreviewReceipt(req);
    } finally {
      services.resetCaptureMount();
    }
  };
  const preview = await measure(runs, previewRun);
  setPreviewCaptureTools(captureTools(true));
  let previewLibrary: RasterBenchFigure;
  try {
    previewLibrary = await measure(runs, previewRun);
  } finally {
    setPreviewCaptureTools(captureTools(false));
  }
  const canvas = await measure(runs, () => services.renderCanvasReceipt(req));
  return { preview, previewLibrary, canvas };
}

/**
 * `count` receipts (bytes made once) through the job queue to the loopback printers on `ports`,
 * spread evenly; answers receipts per second. Each printer's jobs go one after another.
 */
export async function queueBench(count: number, ports: number[]): Promise<{ receipts: number; printers: number; ms: number; perSecond: number }> {
  const bytes = await defaultPrintRuntimeServices().renderCanvasReceipt(request());
  const started = performance.now();
  await Promise.all(
    Array.from({ length: count }, (_, n) => {
      const port = ports[n % ports.length] ?? 9100;
      const profile = { connection: 'network', host: '127.0.0.1', port, printerName: null };
      return printJobQueue.enqueue(printJobQueue.profileKey('receipt', null, `127.0.0.1:${port}`), () =>
        dispatchRawPrint(profile, bytes, 'receipt'),
      );
    }),
  );
  const ms = performance.now() - started;
  return { receipts: count, printers: ports.length, ms: Math.round(ms), perSecond: Math.round((count / ms) * 10000) / 10 };
}
