/** What the print runtime is asked to print, and what it answers. */
import type { ShopInvoice } from '@/counter/invoice';

export type ReceiptPaperSize = '58mm' | '80mm' | 'A4' | 'A4_HALF';

/** The parts of a laid-out receipt the runtime itself reads. */
export interface ReceiptJobDocument {
  layout?: { paper?: string | null } | null;
  billNumber?: string | null;
  barcode?: { value: string; displayNumber?: string | null } | null;
}

export interface ReceiptCashTender {
  received: string;
  change: string;
  changeLabel: string;
}

export interface ReceiptPrintJob<D extends ReceiptJobDocument = ReceiptJobDocument, T = unknown> {
  kind: 'receipt';
  document: D;
  invoice: ShopInvoice;
  template: T;
  paperSize: ReceiptPaperSize | string;
  printMarginMm?: number;
  copies?: number;
  cashTender?: unknown;
  duplicateCopy?: boolean;
}

export interface PrintDocumentWithCopies {
  copies?: number;
  [field: string]: unknown;
}

export interface LabelPrintJob {
  kind: 'label';
  document: PrintDocumentWithCopies;
}

export interface LabelBatchPrintJob {
  kind: 'label_batch';
  size: 'small' | 'full';
  documents: PrintDocumentWithCopies[];
}

export interface CardPrintJob {
  kind: 'card';
  document: PrintDocumentWithCopies;
}

export type PrintJob = ReceiptPrintJob | LabelPrintJob | LabelBatchPrintJob | CardPrintJob;

export type PrintRenderer =
  | 'a4_pdf_silent'
  | 'browser'
  | 'browser_html'
  | 'thermal_preview'
  | 'thermal_preview_native_qr'
  | 'thermal_preview_native_barcode'
  | 'thermal_canvas'
  | 'thermal_canvas_native_qr'
  | 'zpl'
  | 'tspl'
  | 'fargo'
  | 'deduped'
  | 'deduped_in_flight';

export interface PrintResult {
  ok: true;
  channel: 'direct' | 'browser';
  copies: number;
  renderer: PrintRenderer;
}

export function documentCopies(document: PrintDocumentWithCopies | null | undefined): number {
  const copies = Number(document?.copies);
  return Number.isFinite(copies) && copies > 0 ? Math.floor(copies) : 1;
}
