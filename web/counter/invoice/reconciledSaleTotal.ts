import { rupeesToPaise, TOTALS_TOLERANCE_RUPEES } from '@/foundation/money';
import { isLinePricedRecord, linesGrossRupees, readStoredPaise, storedInvoiceTotalRupees, type InvoicePricing } from '@/counter/pricing';
import type { SaleItem } from './saleItems';

const TOLERANCE_PAISE = rupeesToPaise(TOTALS_TOLERANCE_RUPEES);

/**
 * The total of a stored sale in paise (decimal text). The stored total is
 * trusted when the record agrees with it within the totals' tolerance; an older line-priced
 * bill that stored its lines' gross as its total shows what its record adds up
 * to; any other disagreement shows the record's own total. Without a readable
 * record: the stored total, else the lines' gross.
 */
export function reconciledSaleTotalPaise(
  storedTotalPaise: unknown,
  pricing: InvoicePricing | null,
  items: readonly SaleItem[],
): string {
  const stored = readStoredPaise(storedTotalPaise);
  const grossPaise = rupeesToPaise(linesGrossRupees(items));
  if (!pricing) return (stored ?? grossPaise).toString();
  const computed = rupeesToPaise(storedInvoiceTotalRupees(pricing));
  if (stored === null) return computed.toString();
  const difference = stored - computed;
  // What the bill charged stands within the tolerance a quote is taken at (₹118.02 for a ₹118 record).
  if (difference >= -TOLERANCE_PAISE && difference <= TOLERANCE_PAISE) return stored.toString();
  if (difference > 100n) {
    const storedGross = stored - grossPaise >= -1n && stored - grossPaise <= 1n;
    return (isLinePricedRecord(pricing) && storedGross ? computed : stored).toString();
  }
  return computed.toString();
}
