import { normalizeShopInvoiceKind } from './invoiceKind';

export const INVOICE_PAPER_SIZE_CHOICES = ['80mm', '58mm', 'A4', 'A4_HALF'] as const;
export type InvoicePaperSize = (typeof INVOICE_PAPER_SIZE_CHOICES)[number];

export function parseInvoicePaperSize(value: unknown): InvoicePaperSize | undefined {
  return typeof value === 'string' && (INVOICE_PAPER_SIZE_CHOICES as readonly string[]).includes(value)
    ? (value as InvoicePaperSize)
    : undefined;
}

/** Retail bills print on an 80 mm roll by default, tax invoices on A4. */
export function defaultInvoicePaperSize(kind: unknown): InvoicePaperSize {
  return normalizeShopInvoiceKind(kind) === 'RETAIL' ? '80mm' : 'A4';
}

/** Sheets keep a 10 mm margin; receipt rolls print edge to edge. */
export function defaultPrintMarginForPaper(size: unknown): number {
  return size === 'A4' || size === 'A4_HALF' ? 10 : 0;
}
