import { isThermalPaper } from '../config';

/**
 * Thermal paper geometry: the printer's dots, the text columns and the bill barcode sizes for
 * the two receipt rolls.
 */

/** The two receipt rolls. */
export type ThermalPaper = '58mm' | '80mm';

/** Printer resolution, dots per inch. */
export const THERMAL_RECEIPT_DPI = 203;

/** White margin kept left and right of a captured preview, in dots. */
export const thermalPreviewGutterDots = 8;

/** Raster rows are sent in bands of this many rows. */
export const RASTER_ROW_MULTIPLE = 8;

export { DEFAULT_UPI_QR_LABEL } from '@/counter/settings';

/** The printable width of the roll: 384 dots on 58 mm, 560 on every other paper. */
export function thermalPrintAreaDots(paper: string | null | undefined): number {
  return paper === '58mm' ? 384 : 560;
}

/** Text columns of the printer's font A across the roll. */
export function columnsForPaper(paper: string | null | undefined): number {
  return paper === '58mm' ? 32 : 48;
}

export interface ReceiptBarcodeOptions {
  /** Bar height in dots. */
  height: number;
  /** Narrowest bar in dots, as drawn on a canvas; the printer gets one more (GS w). */
  moduleWidth: number;
}

export function receiptBarcodeOptions(paper: string | null | undefined): ReceiptBarcodeOptions {
  return paper === '58mm' ? { height: 72, moduleWidth: 2 } : { height: 96, moduleWidth: 3 };
}

/** The roll a device setting names, else the layout's paper when it is a roll, else 80 mm. */
export function resolveThermalPaperFromProfile(
  receiptPaperWidth: string | null | undefined,
  layoutPaper: string | null | undefined,
): ThermalPaper {
  if (isThermalPaper(receiptPaperWidth)) return receiptPaperWidth;
  if (isThermalPaper(layoutPaper)) return layoutPaper;
  return '80mm';
}

/** The roll of a receipt job: the device's roll width, else the document's own paper. */
export function resolveThermalPaperForDocument(
  document: { layout?: { paper?: string | null } | null } | null | undefined,
  receiptPaperWidth?: string | null,
): ThermalPaper {
  return resolveThermalPaperFromProfile(receiptPaperWidth, document?.layout?.paper);
}
