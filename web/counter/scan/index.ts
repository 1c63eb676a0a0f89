export {
  buildBarcodeIndex,
  lookupBarcodeIndex,
  looksLikeBarcode,
  mergeIntoBarcodeIndex,
  normalizeScanInput,
  shouldOpenVariantSearchOnScanMiss,
  shouldScanAsBarcode,
  type BarcodeIndex,
  type IndexedItem,
} from './scanText';
export { createBarcodeWedge, WEDGE_KEY_GAP_MS, WEDGE_MIN_CODE_LENGTH, type BarcodeWedge, type BarcodeWedgeOptions } from './barcodeWedge';
export { refocusScanInput, useBarcodeWedge, type UseBarcodeWedgeOptions } from './useBarcodeWedge';
export { createScanQueue, type ScanQueue } from './scanQueue';
export { NO_PRODUCT_FOR_BARCODE, resolveCounterScan, type CounterScanInput, type CounterScanOutcome } from './counterScan';
export { decodeBarcodeFile, decodeBarcodePixels, PICTURE_BARCODE_FORMATS, type PicturePixels } from './pictureDecoder';
export { CameraScanButton, hasNativeScanner, type CameraScanButtonProps } from './CameraScanButton';
