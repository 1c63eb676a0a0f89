import { barcodesEqualExactly, barcodesEquivalentForLookup } from './shopBarcode';

/** The barcode fields of a stock row. */
export interface BarcodedItem {
  barcode?: string | null;
  barcodeAliases?: readonly (string | null | undefined)[] | null;
}

function codesOf(item: BarcodedItem): (string | null | undefined)[] {
  return [item.barcode, ...(item.barcodeAliases ?? [])];
}

/**
 * The item that a scanned code names: its barcode or one of its older
 * barcodes. An item whose code equals the scan exactly wins over an earlier
 * item that matches only once a cost-code prefix is stripped, so a scan never
 * bills a different item that happens to share the stripped digits; among
 * equally good matches the first item in the list wins.
 */
export function findItemByBarcode<T extends BarcodedItem>(items: readonly T[], scanned: string | null | undefined): T | undefined {
  const exact = items.find((item) => codesOf(item).some((code) => barcodesEqualExactly(code, scanned)));
  if (exact) return exact;
  return items.find((item) => codesOf(item).some((code) => barcodesEquivalentForLookup(code, scanned)));
}
