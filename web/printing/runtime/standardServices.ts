/**
 * The print runtime's services on a real page: the printer settings, the bill preview and its
 * capture, the canvas receipt, the print dialog and the PDF.
 */
import { defaultPrintMarginForPaper, parseShopOrgSettings, type InvoicePaperSize, type ShopInvoiceTemplate } from '@/counter/settings';
import {
  ensureCapturablePreviewElement,
  generateInvoicePdfBlob,
  printReceiptViaBrowser,
  rasterizeInvoicePreviewCanvas,
  resetReceiptPreviewCaptureMount,
} from '../browser';
import { printerRegistry, resolveDirectPrinterConfig } from '../config';
import { applyInvoicePrintVariables, buildReceiptDocument, clearInvoicePrintVariables, resolveLayoutProfile, resolvePaperLayout, type CashTenderInput, type ReceiptDocument } from '../document';
import {
  appendReceiptNativeEscPosTail,
  preloadReceiptAssets,
  renderThermalEscPosBytes,
  renderThermalEscPosFromPreview,
  resolveNativePaymentQrEnabled,
  setPreviewCaptureTools,
} from '../escpos';
import { printHtmlInHiddenFrame } from '../browser/hiddenFramePrint';
import type { LabelDocument } from '../labels/labelDocument';
import { fargoDocumentToBytes, type CardDocument } from '../labels/cardDocument';
import { buildBatchLabelSheetHtmlFromDocuments, buildLabelSheetHtmlFromDocument } from '../labels/labelSheetHtml';
import { renderTsplBatch } from '../labels/tspl';
import { renderZplBatch, zplToBytes } from '../labels/zpl';
import type { PrintRuntimeServices } from './PrintRuntime';
import { registerStandardPrintBridge } from '../bridge/printBridgeClient';

setPreviewCaptureTools({
  applyLayout: (paperSize, margin) => applyInvoicePrintVariables(resolvePaperLayout(paperSize, margin)),
  clearLayout: () => clearInvoicePrintVariables(),
  capture: (element) => rasterizeInvoicePreviewCanvas(element, 203, { skipClone: true }),
});

// Outside the shell, raw jobs reach the printers through the Print Bridge on this PC.
registerStandardPrintBridge();

const template = (value: unknown) => value as ShopInvoiceTemplate;
const tender = (value: unknown) => (value ?? null) as CashTenderInput | null;
const paper = (value: string) => value as InvoicePaperSize;
const labelDocs = (documents: unknown[]) => documents as LabelDocument[];

function labelStream(documents: LabelDocument[], language: string): Uint8Array {
  return zplToBytes(language === 'ZPL' ? renderZplBatch(documents) : renderTsplBatch(documents));
}

/** The call's margin, else the template's for its own paper, else the paper's default. */
function marginFor(paperSize: string, margin: number | undefined, t: ShopInvoiceTemplate): number {
  if (margin !== undefined) return margin;
  return t.paperSize === paperSize ? t.printMarginMm : defaultPrintMarginForPaper(paperSize);
}

export const standardPrintRuntimeServices: PrintRuntimeServices = {
  resolveDirectPrinterConfig,
  resolveProfile: (kind, orgSettings) => printerRegistry.resolve(kind, orgSettings),
  isLabelDirectConfigured: (orgSettings) => printerRegistry.isLabelDirectConfigured(orgSettings),
  // The switch lives in the shop block of the settings, where the printer card reads it too.
  isCardPrintEnabled: (orgSettings) => parseShopOrgSettings(orgSettings).fargoCardPrintEnabled === true,
  resolveNativePaymentQrEnabled: (orgSettings, printerConfig, job) => resolveNativePaymentQrEnabled(orgSettings, printerConfig, job.invoice),
  async renderPreviewReceipt({ job, paper: thermalPaper, printerConfig, orgSettings, nativeQr, hasBarcode }) {
    const { element } = await ensureCapturablePreviewElement({
      invoice: job.invoice,
      template: template(job.template),
      paperSize: paper(job.paperSize),
      printMarginMm: job.printMarginMm,
      cashTender: tender(job.cashTender),
      duplicateCopy: job.duplicateCopy,
      allowLivePreview: false,
      orgSettings,
    });
    const raster = await renderThermalEscPosFromPreview({
      element,
      thermalPaper,
      paperSize: job.paperSize,
      printMarginMm: job.printMarginMm,
      printerConfig,
      omitPaymentQrFromRaster: nativeQr,
      omitBillBarcodeFromRaster: hasBarcode,
    });
    if (!nativeQr && !hasBarcode) return raster;
    return appendReceiptNativeEscPosTail(raster, {
      document: job.document,
      invoice: job.invoice,
      paperSize: thermalPaper,
      printerConfig,
      nativePaymentQr: nativeQr,
    });
  },
  async renderCanvasReceipt({ job, paper: thermalPaper, printerConfig, orgSettings }) {
    const document = job.document as unknown as ReceiptDocument;
    await preloadReceiptAssets(document);
    return renderThermalEscPosBytes({ document, thermalPaper, printerConfig, orgSettings, invoice: job.invoice });
  },
  resetCaptureMount: () => resetReceiptPreviewCaptureMount(),
  printReceiptViaBrowser: (job, _settings, orgSettings) =>
    printReceiptViaBrowser({
      invoice: job.invoice,
      template: template(job.template),
      paperSize: paper(job.paperSize),
      printMarginMm: job.printMarginMm,
      cashTender: tender(job.cashTender),
      duplicateCopy: job.duplicateCopy,
      orgSettings,
    }),
  buildReceiptDocument: ({ invoice, template: t, cashTender, duplicateCopy, paperSize, printMarginMm, orgSettings }) =>
    buildReceiptDocument({
      invoice,
      template: template(t),
      cashTender: tender(cashTender),
      duplicateCopy,
      layout: resolveLayoutProfile(paperSize, marginFor(paperSize, printMarginMm, template(t))),
      printMarginMm,
      orgSettings,
    }),
  printInvoiceViaBrowser: (input, { onComplete }) =>
    printReceiptViaBrowser(
      {
        invoice: input.invoice,
        template: input.template ? template(input.template) : null,
        paperSize: paper(input.paperSize),
        printMarginMm: input.printMarginMm,
        cashTender: tender(input.cashTender),
        duplicateCopy: input.duplicateCopy,
        orgSettings: input.orgSettings,
      },
      { onComplete },
    ),
  labels: {
    labelBytes: (document, language) => labelStream(labelDocs([document]), language),
    batchBytes: (documents, language) => labelStream(labelDocs(documents), language),
    labelSheetHtml: (document) => buildLabelSheetHtmlFromDocument(labelDocs([document])[0] as LabelDocument),
    batchSheetHtml: (documents, size) => buildBatchLabelSheetHtmlFromDocuments(size === 'full' ? 'full' : 'small', labelDocs(documents)),
    printHtmlInHiddenFrame: (html) => printHtmlInHiddenFrame(html),
    cardBytes: (document) => fargoDocumentToBytes(document as unknown as CardDocument),
  },
  async buildInvoicePdf(job, orgSettings) {
    const { element, cleanup } = await ensureCapturablePreviewElement({
      invoice: job.invoice,
      template: template(job.template),
      paperSize: paper(job.paperSize),
      printMarginMm: job.printMarginMm,
      cashTender: tender(job.cashTender),
      duplicateCopy: job.duplicateCopy,
      orgSettings,
    });
    try {
      return (await generateInvoicePdfBlob({ fileName: job.invoice.billNumber, element })).blob;
    } finally {
      cleanup();
    }
  },
};
