import { normalizeCostCode } from './costCode';
import { normalizeShopBarcodeInput, stripEmbeddedCostCodePrefix } from './shopBarcode';

const DIGITS = /^\d+$/;

function startsWithCode(barcode: string, code: string): boolean {
  return barcode.toUpperCase().startsWith(code);
}

/**
 * The barcode printed on a label. With embedding on, the item's cost code goes
 * in front (once). With it off, a cost code in front is taken away.
 */
export function resolveLabelBarcode(barcode: unknown, costCode: unknown, embed: boolean): string {
  const code = normalizeCostCode(costCode);
  const printed = normalizeShopBarcodeInput(barcode);
  if (embed) {
    if (code === null || startsWithCode(printed, code)) return printed;
    return code + printed;
  }
  // A digits-only code in front of a digits-only barcode cannot be told from
  // the barcode's own first digits (code "89" and 8901234567890), so there
  // only the "code + 890…" shape is taken away.
  const ambiguous = code !== null && DIGITS.test(code) && DIGITS.test(printed);
  if (code !== null && !ambiguous && printed.length > code.length && startsWithCode(printed, code)) {
    return printed.slice(code.length);
  }
  return stripEmbeddedCostCodePrefix(printed);
}
