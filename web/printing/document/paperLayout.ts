import type { InvoicePaperSize, ShopInvoiceKind } from '@/counter/settings';
import { defaultPrintMarginForPaper } from '@/counter/settings';

/** Thermal heads cannot print to the very edge of the roll. */
export const THERMAL_SAFE_INSET_MM = 3;
export const DEFAULT_RECEIPT_DPI = 203;
const MM_PER_INCH = 25.4;
const A4_WIDTH_MM = 210;
const MIN_SHEET_CONTENT_MM = 160;

export type PaperSize = InvoicePaperSize;

/** How a bill is laid out on its paper for the document and the printed raster. */
export interface ReceiptLayoutProfile {
  paper: PaperSize;
  marginMm: number;
  dpi: number;
  widthMm: number;
  safeInsetMm: number;
  compact: boolean;
  maxWidthDots: number;
  barcodeHeightPx: number;
}

/** The page a bill is printed on and the preview mount that stands for it. */
export interface PaperLayout {
  paper: PaperSize;
  marginMm: number;
  width: string;
  widthMm: number;
  pageSize: string;
  safeInsetMm: number;
  compact: boolean;
  barcodeHeightPx: number;
}

function sheetWidthMm(marginMm: number): number {
  return Math.max(MIN_SHEET_CONTENT_MM, A4_WIDTH_MM - 2 * marginMm);
}

function normalizedPaper(paper: unknown): PaperSize {
  return paper === '58mm' || paper === 'A4' || paper === 'A4_HALF' ? paper : '80mm';
}

function marginOf(paper: PaperSize, marginMm: number | null | undefined): number {
  return typeof marginMm === 'number' && Number.isFinite(marginMm) && marginMm >= 0 ? marginMm : defaultPrintMarginForPaper(paper);
}

export function resolveLayoutProfile(paper: unknown, marginMm?: number | null, dpi: number = DEFAULT_RECEIPT_DPI): ReceiptLayoutProfile {
  const size = normalizedPaper(paper);
  const margin = marginOf(size, marginMm);
  const sheet = size === 'A4' || size === 'A4_HALF';
  const widthMm = sheet ? sheetWidthMm(margin) : size === '58mm' ? 58 : 80;
  return {
    paper: size,
    marginMm: margin,
    dpi,
    widthMm,
    safeInsetMm: sheet ? 0 : THERMAL_SAFE_INSET_MM,
    compact: !sheet,
    maxWidthDots: size === '58mm' ? 384 : size === '80mm' ? 560 : Math.round((dpi / MM_PER_INCH) * widthMm),
    barcodeHeightPx: size === '58mm' ? 36 : 40,
  };
}

export function resolvePaperLayout(paper: unknown, marginMm?: number | null): PaperLayout {
  const size = normalizedPaper(paper);
  const margin = marginOf(size, marginMm);
  if (size === 'A4' || size === 'A4_HALF') {
    const widthMm = sheetWidthMm(margin);
    return {
      paper: size,
      marginMm: margin,
      width: `${widthMm}mm`,
      widthMm,
      pageSize: size === 'A4' ? 'A4 portrait' : '148mm 210mm',
      safeInsetMm: size === 'A4' ? 0 : THERMAL_SAFE_INSET_MM,
      compact: false,
      barcodeHeightPx: 40,
    };
  }
  const widthMm = size === '58mm' ? 58 : 80;
  return {
    paper: size,
    marginMm: margin,
    width: `${widthMm}mm`,
    widthMm,
    pageSize: `${widthMm}mm auto`,
    safeInsetMm: THERMAL_SAFE_INSET_MM,
    compact: true,
    barcodeHeightPx: size === '58mm' ? 36 : 40,
  };
}

/** Tax bills on sheets use the GST invoice layout; retail bills never do. */
export function shouldUseGstA4InvoiceLayout(invoiceKind: ShopInvoiceKind | string | null | undefined, paper: unknown): boolean {
  return invoiceKind !== 'RETAIL' && (paper === 'A4' || paper === 'A4_HALF');
}

/** The preview mount of a bill: the full sheet width for the GST layout, else the paper layout. */
export function resolveInvoicePreviewMountLayout(
  paper: unknown,
  marginMm: number | null | undefined,
  invoiceKind: ShopInvoiceKind | string | null | undefined,
): PaperLayout {
  const layout = resolvePaperLayout(paper, marginMm);
  if (!shouldUseGstA4InvoiceLayout(invoiceKind, paper)) return layout;
  return { ...layout, width: '210mm', widthMm: 210, pageSize: paper === 'A4_HALF' ? '148mm 210mm' : 'A4 portrait' };
}

const PRINT_VARIABLES = ['--invoice-paper-width', '--invoice-page-size', '--invoice-page-margin', '--invoice-safe-inset'] as const;

/** Page rules take no style variables, so the page size is also written out as a rule of its own. */
const PAGE_RULE_ELEMENT_ID = 'shop-invoice-page-rule';

export function applyInvoicePrintVariables(layout: PaperLayout): void {
  if (typeof document === 'undefined') return;
  let rule = document.getElementById(PAGE_RULE_ELEMENT_ID);
  if (!rule) {
    rule = document.createElement('style');
    rule.id = PAGE_RULE_ELEMENT_ID;
    document.head.appendChild(rule);
  }
  rule.textContent = `@page{size:${layout.pageSize};margin:${layout.marginMm}mm}`;
  const style = document.documentElement.style;
  style.setProperty('--invoice-paper-width', layout.width);
  style.setProperty('--invoice-page-size', layout.pageSize);
  style.setProperty('--invoice-page-margin', `${layout.marginMm}mm`);
  style.setProperty('--invoice-safe-inset', `${layout.safeInsetMm}mm`);
}

export function clearInvoicePrintVariables(): void {
  if (typeof document === 'undefined') return;
  for (const name of PRINT_VARIABLES) document.documentElement.style.removeProperty(name);
  document.getElementById(PAGE_RULE_ELEMENT_ID)?.remove();
}

export function paperSizeLabel(paper: unknown): string {
  if (paper === '58mm') return '58mm thermal';
  if (paper === 'A4') return 'A4';
  if (paper === 'A4_HALF') return 'Half A4';
  return '80mm thermal';
}

/** The preview element that every printing path finds and captures. */
export const SHOP_INVOICE_PREVIEW_ID = 'shop-invoice-preview-content';

/** Which bill a preview shows: kind, number and total, so a stale preview is never printed. */
export function receiptPrintIdentity(invoice: { invoiceKind?: string | null; billNumber?: string | null; totalPaise?: string | null }): string {
  const kind = invoice.invoiceKind === 'RETAIL' ? 'RETAIL' : 'TAX';
  const number = invoice.billNumber?.trim() && invoice.billNumber.trim() !== 'DRAFT' ? invoice.billNumber.trim() : 'draft';
  const total = invoice.totalPaise?.trim() ? invoice.totalPaise.trim() : '0';
  return `${kind}:${number}:${total}`;
}
