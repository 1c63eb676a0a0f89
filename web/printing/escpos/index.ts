export {
  THERMAL_RECEIPT_DPI,
  thermalPrintAreaDots,
  columnsForPaper,
  thermalPreviewGutterDots,
  receiptBarcodeOptions,
  resolveThermalPaperFromProfile,
  resolveThermalPaperForDocument,
  DEFAULT_UPI_QR_LABEL,
  type ThermalPaper,
  type ReceiptBarcodeOptions,
} from './paper';
export { asciiSafe } from './asciiSafe';
export {
  convertImageDataToOneBit,
  padImageDataHeight,
  measureRasterInk,
  assertPreviewRasterInk,
  PREVIEW_RASTER_BLANK_MESSAGE,
  PREVIEW_RASTER_SOLID_MESSAGE,
  CANVAS_RASTER_SOLID_MESSAGE,
  type RasterImage,
  type RasterInk,
} from './raster';
export { encodeEscPosFromImageData, prependEscPosPaperSetup } from './encodeRaster';
export { buildEscPosReceiptCutSuffix, type EscPosPaymentQrContent } from './tail';
export { buildEscPosTestReceipt, receiptRow } from './testReceipt';
export type { EscPosReceiptSettings } from './settings';
export {
  resolveInvoiceUpiUri,
  resolveNativePaymentQrEnabled,
  buildEscPosPaymentQrSuffix,
  appendReceiptNativeEscPosTail,
  paymentQrContentForInvoice,
} from './receiptQr';
export { renderThermalEscPosBytes, type CanvasReceiptRequest } from './renderThermalEscPosBytes';
export { preloadReceiptAssets } from './canvasReceipt';
export type { CanvasReceiptDocument } from './canvasReceiptDocument';
export {
  renderThermalEscPosFromPreview,
  setPreviewCaptureTools,
  type PreviewCaptureTools,
  type PreviewRasterRequest,
} from './renderThermalEscPosFromPreview';
