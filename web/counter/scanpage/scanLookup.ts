/** The scan page's look-up: a printed bill opens, a stock row becomes a line for a new bill. */
import { paiseToRupees } from '@/foundation/money';
import { SCAN_ADD_ITEM_KEY } from '../cart/invoiceDraft';

export interface ScanItem {
  id: string;
  name?: string | null;
  displayName?: string | null;
  product?: { id?: string | null; name?: string | null; brand?: string | null } | null;
  size?: string | null;
  color?: string | null;
  variantLabel?: string | null;
  sku?: string | null;
  barcode?: string | null;
  unit?: string | null;
  attributes?: Record<string, unknown> | null;
  sectorMeta?: Record<string, unknown> | null;
  categoryKey?: string | null;
  subCategoryKey?: string | null;
  quantity?: number | null;
  sellPaise?: string | number | null;
}

export type ScanAnswer = { type: 'invoice'; sale: { id: string; invoiceKind?: string } } | { item: ScanItem };

export function scanPath(code: string): string {
  return `/api/v1/shop/scan?code=${encodeURIComponent(code.trim())}`;
}

export function sellRupeesOf(item: ScanItem): number | null {
  const paise = item.sellPaise;
  if (paise === null || paise === undefined || paise === '') return null;
  return paiseToRupees(paise);
}

/** The line handed to the new bill: the sell price in rupees, 0 when the item has none. */
export function scanHandOffLine(item: ScanItem) {
  const name = (item.displayName ?? '').trim() || (item.name ?? '').trim() || (item.product?.name ?? '').trim() || 'Item';
  return {
    name,
    qty: 1,
    priceRupees: sellRupeesOf(item) ?? 0,
    inventoryItemId: item.id,
    productId: item.product?.id ?? null,
    barcode: item.barcode ?? null,
    sku: item.sku ?? null,
    size: item.size ?? null,
    color: item.color ?? null,
    variantLabel: item.variantLabel ?? null,
    unit: item.unit ?? null,
  };
}

export function storeScanHandOff(item: ScanItem): void {
  try {
    window.sessionStorage.setItem(SCAN_ADD_ITEM_KEY, JSON.stringify(scanHandOffLine(item)));
  } catch {
    // Without session storage the new bill simply opens empty.
  }
}

/** The bill view a scanned bill opens in: a retail bill in the retail view, anything else as a tax invoice. */
export function scannedBillKind(sale: { invoiceKind?: string }): 'TAX' | 'RETAIL' {
  return sale.invoiceKind === 'RETAIL' ? 'RETAIL' : 'TAX';
}
