export { waitForPreviewPaint } from './previewPaint';
export {
  CAPTURE_MOUNT_ID,
  ensureCapturablePreviewElement,
  PREVIEW_BUILD_FAILED,
  PREVIEW_BUILD_TIMEOUT_MS,
  resetReceiptPreviewCaptureMount,
  type CapturablePreview,
  type CapturablePreviewInput,
} from './captureMount';
export {
  BROWSER_PRINT_TIMEOUT_MS,
  NATIVE_QR_BODY_CLASS,
  PREVIEW_NOT_FOUND_FOR_PRINT,
  PRINT_BODY_CLASS,
  PRINT_MOUNT_CLASS,
  printElementViaBrowser,
  printReceiptViaBrowser,
  withBrowserPrintLock,
  type BrowserPrintInput,
  type BrowserPrintOptions,
} from './browserPrint';
export { HIDDEN_FRAME_PRINT_TIMEOUT_MS, printHtmlInHiddenFrame } from './hiddenFramePrint';
export {
  loadImageFromDataUrl,
  preloadInvoicePreviewRaster,
  rasterizeInvoicePreview,
  rasterizeInvoicePreviewCanvas,
  type InvoiceRaster,
} from './rasterizer';
export { downloadInvoicePdfFile, downloadInvoicePreviewAsPdf, generateInvoicePdfBlob, invoicePdfFileName, PDF_PREVIEW_NOT_FOUND } from './invoicePdf';
