import { SHOP_INVOICE_PREVIEW_ID } from '../document/paperLayout';
import { loadImageFromDataUrl, rasterizeInvoicePreview } from './rasterizer';

export const PDF_PREVIEW_NOT_FOUND = 'Invoice preview not found \u2014 refresh and try again';

type PdfWriter = typeof import('jspdf');
let pdfWriter: Promise<PdfWriter> | null = null;

function loadPdfWriter(): Promise<PdfWriter> {
  if (!pdfWriter) {
    pdfWriter = import('jspdf').catch((error: unknown) => {
      pdfWriter = null;
      throw error;
    });
  }
  return pdfWriter;
}

/** A safe download name: runs of other characters become one "_"; "invoice" when nothing is left. */
export function invoicePdfFileName(name: string | null | undefined): string {
  const cleaned = (name?.trim() || 'invoice').replace(/[^A-Za-z0-9_.-]+/g, '_').replace(/_+/g, '_');
  const base = cleaned.replace(/^_+|_+$/g, '') ? cleaned : 'invoice';
  return `${base.replace(/\.pdf$/i, '')}.pdf`;
}

/**
 * The bill preview on the page as a one-page PDF exactly as large as the paper it shows. Give
 * the preview of the bill meant when the page may show another one (the next bill's draft).
 */
export async function generateInvoicePdfBlob(
  options: { fileName?: string | null; element?: HTMLElement | null } = {},
): Promise<{ blob: Blob; fileName: string }> {
  const element = options.element ?? (typeof document === 'undefined' ? null : document.getElementById(SHOP_INVOICE_PREVIEW_ID));
  if (!element) throw new Error(PDF_PREVIEW_NOT_FOUND);
  const raster = await rasterizeInvoicePreview(element, 203);
  const image = await loadImageFromDataUrl(raster.dataUrl);
  const widthMm = raster.widthMm;
  const heightMm = (image.naturalHeight || raster.heightPx) * (widthMm / (image.naturalWidth || raster.widthPx));
  const { jsPDF } = await loadPdfWriter();
  // The page keeps the paper's own size: a short receipt is wider than tall and must not be turned.
  const pdf = new jsPDF({ orientation: widthMm > heightMm ? 'landscape' : 'portrait', unit: 'mm', format: [widthMm, heightMm], compress: true });
  pdf.addImage(raster.dataUrl, 'PNG', 0, 0, widthMm, heightMm, undefined, 'FAST');
  return { blob: pdf.output('blob'), fileName: invoicePdfFileName(options.fileName) };
}

export function downloadInvoicePdfFile(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

export async function downloadInvoicePreviewAsPdf(options: { fileName?: string | null } = {}): Promise<{ fileName: string }> {
  const { blob, fileName } = await generateInvoicePdfBlob(options);
  downloadInvoicePdfFile(blob, fileName);
  return { fileName };
}
