import { MEMBERSHIP_UPSELL_LINE_ID } from '@/customers/membership';
import type { InvoicePricing, StoredMembershipLine } from './pricingTypes';

/** How many bill lines the record priced, as far as its per-line lists tell. */
function recordLineCount(pricing: InvoicePricing): number | null {
  return pricing.taxLines?.length ?? pricing.lineDiscountRupees?.length ?? null;
}

/**
 * A stored bill's lines with its membership sale line put back where it stood.
 * The bill's items are its product lines; when the record priced one line more
 * and kept the membership line, that line goes back in, so every per-line list
 * of the record matches the lines by position. Lines that already hold it, or
 * do not fit the record, are left as they are.
 */
export function withStoredMembershipLine<T>(
  lines: readonly T[],
  pricing: InvoicePricing | null | undefined,
  make: (stored: StoredMembershipLine) => T,
): T[] {
  const stored = pricing?.membershipSaleLine;
  if (!pricing || !stored) return [...lines];
  const count = recordLineCount(pricing);
  if (count === null || lines.length + 1 !== count || stored.billLineIndex > lines.length) return [...lines];
  return [...lines.slice(0, stored.billLineIndex), make(stored), ...lines.slice(stored.billLineIndex)];
}

/** The membership sale line as a line of the bill (a cart line, an invoice item). */
export function membershipLineOf(stored: StoredMembershipLine) {
  const line = {
    id: MEMBERSHIP_UPSELL_LINE_ID,
    name: stored.name,
    qty: stored.qty,
    priceRupees: stored.priceRupees,
    skipBillDiscounts: true as const,
    itemKind: 'SERVICE' as const,
  };
  return stored.hsnSac ? { ...line, hsnSac: stored.hsnSac } : line;
}
