import { stripEmbeddedCostCodePrefix } from '@/inventory/barcodes';

/** Scanned text as a code: trimmed, one trailing carriage return dropped, Code 39 stars removed. */
export function normalizeScanInput(text: string | null | undefined): string {
  let value = (text ?? '').trim();
  if (value.endsWith('\r')) value = value.slice(0, -1);
  value = value.trim();
  if (value.length > 2 && value.startsWith('*') && value.endsWith('*')) value = value.slice(1, -1).trim();
  return value;
}

const DIGITS = /^\d{4,}$/;
const PREFIXED_DIGITS = /^[A-Za-z]{1,4}\d{8,}$/;
const CODE_LIKE = /^[A-Za-z0-9][A-Za-z0-9._*-]{2,}$/;
const LETTERS = /^[A-Za-z]+$/;

/**
 * Whether typed or scanned text reads as a barcode rather than a product name: digits (4 or
 * more), up to four letters in front of 8 or more digits, or a code of letters, digits and
 * ". _ * -" — but a short word of letters only is a name.
 */
export function looksLikeBarcode(text: string | null | undefined): boolean {
  const value = normalizeScanInput(text);
  if (value === '' || /\s/.test(value)) return false;
  if (DIGITS.test(value) || PREFIXED_DIGITS.test(value)) return true;
  if (!CODE_LIKE.test(value)) return false;
  return !(LETTERS.test(value) && value.length < 12);
}

/** A map from a lower-cased code to its stock item. */
export type BarcodeIndex<T> = Map<string, T>;

export interface IndexedItem {
  barcode?: string | null;
  barcodeAliases?: readonly (string | null | undefined)[] | null;
}

function keyOf(code: string | null | undefined): string {
  return (code ?? '').trim().toLowerCase();
}

/** Adds the items: each under its barcode, the barcode without a cost-code prefix, and its aliases. A later item wins a shared key. */
export function mergeIntoBarcodeIndex<T extends IndexedItem>(index: BarcodeIndex<T>, items: readonly T[]): BarcodeIndex<T> {
  for (const item of items) {
    const keys = new Set<string>();
    const barcode = keyOf(item.barcode);
    if (barcode !== '') {
      keys.add(barcode);
      const stripped = keyOf(stripEmbeddedCostCodePrefix(item.barcode));
      if (stripped !== '') keys.add(stripped);
    }
    for (const alias of item.barcodeAliases ?? []) {
      const key = keyOf(alias);
      if (key !== '') keys.add(key);
    }
    for (const key of keys) index.set(key, item);
  }
  return index;
}

export function buildBarcodeIndex<T extends IndexedItem>(items: readonly T[]): BarcodeIndex<T> {
  return mergeIntoBarcodeIndex(new Map<string, T>(), items);
}

/** The item of a code: as given, else with a printed cost-code prefix stripped. */
export function lookupBarcodeIndex<T>(index: ReadonlyMap<string, T>, code: string | null | undefined): T | undefined {
  const key = keyOf(normalizeScanInput(code));
  if (key === '') return undefined;
  return index.get(key) ?? index.get(keyOf(stripEmbeddedCostCodePrefix(key)));
}

export function shouldScanAsBarcode(text: string | null | undefined, index: ReadonlyMap<string, unknown>): boolean {
  const value = normalizeScanInput(text);
  return value !== '' && (lookupBarcodeIndex(index, value) !== undefined || looksLikeBarcode(value));
}

export function shouldOpenVariantSearchOnScanMiss(text: string | null | undefined, index: ReadonlyMap<string, unknown>): boolean {
  return !shouldScanAsBarcode(text, index);
}
