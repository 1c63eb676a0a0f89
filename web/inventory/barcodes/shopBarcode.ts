export const SHOP_BARCODE_MAX_LENGTH = 64;

export type ShopBarcodeFormat = 'EAN13' | 'CODE128';

export interface ShopBarcodePrintPayload {
  format: ShopBarcodeFormat;
  value: string;
}

const WHITE_SPACE = /\s+/g;

function withoutWhiteSpace(text: unknown): string {
  return typeof text === 'string' ? text.replace(WHITE_SPACE, '') : '';
}

/** A barcode as stored: no white space anywhere, at most 64 characters. */
export function normalizeShopBarcodeInput(text: unknown): string {
  return Array.from(withoutWhiteSpace(text)).slice(0, SHOP_BARCODE_MAX_LENGTH).join('');
}

/** Thirteen digits print as EAN-13 (the check digit is the printer's business), everything else as Code 128. */
export function shopBarcodePrintPayload(code: unknown): ShopBarcodePrintPayload {
  const value = normalizeShopBarcodeInput(code);
  return { format: /^\d{13}$/.test(value) ? 'EAN13' : 'CODE128', value };
}

/*
 * A shop may print its cost code (one to four letters or digits) in front of a
 * barcode. Indian retail barcodes start with 890, so a short code followed by
 * "890…" is read as the barcode with the cost code put in front. The shortest
 * prefix is taken, which keeps the longest barcode.
 */
const EMBEDDED_COST_CODE = /^[A-Za-z0-9]{1,4}?(890\d+)$/;

/** The barcode without an embedded cost-code prefix; any other code unchanged (white space removed). */
export function stripEmbeddedCostCodePrefix(code: unknown): string {
  const compact = withoutWhiteSpace(code);
  const match = EMBEDDED_COST_CODE.exec(compact);
  return match?.[1] ?? compact;
}

/** Whether two codes name the same item at a scan: equal ignoring case, or equal once a cost-code prefix is stripped. */
export function barcodesEquivalentForLookup(a: unknown, b: unknown): boolean {
  const first = withoutWhiteSpace(a);
  const second = withoutWhiteSpace(b);
  if (first === '' || second === '') return false;
  if (first.toUpperCase() === second.toUpperCase()) return true;
  return stripEmbeddedCostCodePrefix(first).toUpperCase() === stripEmbeddedCostCodePrefix(second).toUpperCase();
}

/** Equal ignoring case and white space, without any prefix stripping. */
export function barcodesEqualExactly(a: unknown, b: unknown): boolean {
  const first = withoutWhiteSpace(a);
  return first !== '' && first.toUpperCase() === withoutWhiteSpace(b).toUpperCase();
}
