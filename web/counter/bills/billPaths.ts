import { isIdentifierSegment, NATIVE_ID_PARAM } from '@/foundation/shell';
import { invoiceKindSubpaths } from '@/counter/invoice';
import type { ShopInvoiceKind } from '@/counter/settings';

/**
 * The page of one record below `base`: by its identifier in the path when it has the system's
 * identifier shape, else on the exported "_" page with the identifier in the query (a bill
 * saved where no UUID was at hand is still opened).
 */
export function recordSubpath(base: string, id: string): string {
  if (isIdentifierSegment(id)) return `${base}/${id}`;
  return `${base}/_?${NATIVE_ID_PARAM}=${encodeURIComponent(id)}`;
}

export function billDetailSubpath(kind: ShopInvoiceKind, id: string): string {
  return recordSubpath(invoiceKindSubpaths(kind).list, id);
}

export function returnReceiptSubpath(id: string): string {
  return recordSubpath('/returns', id);
}
