export { safeLabelText, barcodePrintValue, barcodeSymbology, escapePrinterBarcodeValue, LABEL_BODY_TEXT_MAX, LABEL_PRICE_TEXT_MAX } from './labelText';
export {
  LABEL_STICKER_MM,
  LABEL_SHEET_GAP_MM,
  labelSheetWidthMm,
  labelColumnOffsetMm,
  mmToDots,
  labelLayoutMetrics,
  labelVerticalLayout,
  type LabelSize,
  type LabelEmphasis,
  type LabelLayoutMetrics,
  type LabelVerticalLayout,
} from './labelGeometry';
export {
  buildLabelDocument,
  LABEL_MAX_COPIES,
  WHOLESALE_BRINDLEX_TEMPLATE,
  type LabelDocument,
  type LabelData,
  type LabelLine,
  type LabelBranding,
  type BarcodeLabelFields,
  type WholesaleBrindlexContent,
  type WholesaleBrindlexLayout,
} from './labelDocument';
export { flattenLabelCopies, pairLabelSlots, labelSheetRowsFromDocuments, wrapLabelBlocksIntoRows, totalBatchLabelCount } from './labelCopies';
export {
  renderZplFromDocument,
  zplDocumentToBytes,
  renderZplBatch,
  renderBrindlexZplFromDocument,
  buildZplLabel,
  zplToBytes,
  buildZplTestLabel,
} from './zpl';
export {
  renderTsplFromDocument,
  tsplDocumentToBytes,
  renderTsplBatch,
  renderBrindlexTsplFromDocument,
  buildTsplLabel,
  tsplToBytes,
  buildTsplTestLabel,
} from './tspl';
export { buildCardDocument, fargoDocumentToBytes, buildTestCardDocument, CARD_MAX_COPIES, type CardDocument, type CardInput, type StaffBadgeFields } from './cardDocument';
export { buildStaffLabelBytes, type StaffLabelInput } from './staffLabels';
export {
  buildLabelSheetHtml,
  buildBatchLabelSheetHtml,
  buildBatchLabelSheetHtmlFromDocuments,
  downloadLabelSheet,
  labelSheetFileName,
  wholesaleBrindlexScale,
  type LabelBatchItem,
} from './labelSheetHtml';
export {
  buildStaffBadgeHtml,
  downloadStaffBadgeHtml,
  buildStaffBadgePdf,
  staffBadgePdfFileName,
  staffInitials,
  STAFF_BADGE_HTML_FILE_NAME,
  STAFF_BADGES_PDF_FILE_NAME,
} from './staffBadge';
export { printLabelSheet, printLabelBatch } from './printLabels';
export { barcodeImageMarkup, type BarcodeImageOptions } from './barcodeImage';
