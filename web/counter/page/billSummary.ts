import { addAmounts, round2 } from '@/foundation/money';
import type { InvoicePricing, TaxLine } from '@/counter/pricing';

export interface TaxRateRow {
  ratePercent: number;
  cgstRupees: number;
  sgstRupees: number;
  igstRupees: number;
}

/** Central and state tax per rate, in rate order; rates without tax are left out. */
export function taxByRate(lines: readonly TaxLine[] | undefined): TaxRateRow[] {
  const rows = new Map<number, TaxRateRow>();
  for (const line of lines ?? []) {
    if (!(line.taxRatePercent > 0)) continue;
    const row = rows.get(line.taxRatePercent) ?? { ratePercent: line.taxRatePercent, cgstRupees: 0, sgstRupees: 0, igstRupees: 0 };
    row.cgstRupees = round2(addAmounts(row.cgstRupees, line.cgstRupees));
    row.sgstRupees = round2(addAmounts(row.sgstRupees, line.sgstRupees));
    row.igstRupees = round2(addAmounts(row.igstRupees, line.igstRupees));
    rows.set(line.taxRatePercent, row);
  }
  return [...rows.values()].sort((a, b) => a.ratePercent - b.ratePercent);
}

/** The discounts of the bill, for the totals block. */
export function discountOf(pricing: Pick<InvoicePricing, 'discountRupees'>): number {
  return pricing.discountRupees > 0.004 ? pricing.discountRupees : 0;
}
