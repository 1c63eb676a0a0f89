/** The text and barcode rules every label and card stream shares. */
import { shopBarcodePrintPayload, type ShopBarcodeFormat } from '@/inventory/barcodes';
import { asciiSafe } from '../escpos/asciiSafe';

/** Longest body line on a label (name, size, SKU …). */
export const LABEL_BODY_TEXT_MAX = 28;
/** Longest price line on a label. */
export const LABEL_PRICE_TEXT_MAX = 22;

/** Label text: the rupee signs read "Rs.", no-break spaces are spaces, then printer-safe ASCII. */
export function safeLabelText(text: string | null | undefined, max = 40): string {
  const plain = String(text ?? '')
    .replace(/[\u20b9\u20a8]/g, 'Rs.')
    .replace(/[\u00a0\u202f]/g, ' ');
  return asciiSafe(plain, max);
}

/** The barcode as printed: no white space, at most 64 characters. */
export function barcodePrintValue(barcode: string | null | undefined): string {
  return shopBarcodePrintPayload(barcode ?? '').value;
}

/** EAN-13 for exactly thirteen digits, else Code 128. */
export function barcodeSymbology(barcode: string | null | undefined): ShopBarcodeFormat {
  return shopBarcodePrintPayload(barcode ?? '').format;
}

/** A barcode inside a quoted TSPL argument: backslashes doubled, quotes escaped. */
export function escapePrinterBarcodeValue(value: string): string {
  return value.replace(/\\/g, '\\\\').replace(/"/g, '\\"');
}

/**
 * ZPL field data for a barcode: the printed value unchanged, unless it holds a command
 * prefix ("^" or "~"), which would end the field early. Then the field is hex-escaped (^FH)
 * with "_" as the escape, so "_", "^" and "~" travel as _5F, _5E and _7E.
 */
export function zplBarcodeField(value: string): string {
  if (!/[\^~]/.test(value)) return `^FD${value}`;
  const escaped = value.replace(/[_^~]/g, (ch) => `_${ch.charCodeAt(0).toString(16).toUpperCase()}`);
  return `^FH^FD${escaped}`;
}

/** ZPL text: both command prefixes removed, so a name can never start a command. */
export function zplSafeText(text: string): string {
  return text.replace(/[\^~]/g, '');
}

/** TSPL text inside double quotes: the quotes removed (TSPL text has no escape). */
export function tsplSafeText(text: string): string {
  return text.replace(/"/g, '');
}
