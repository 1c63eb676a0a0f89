import { addAmounts, round2, subtractAmount } from '@/foundation/money';
import { membershipDiscountTotalsLabel } from '@/customers/membership';
import type { InvoicePricing, TaxLine } from '@/counter/pricing';
import { offerTotalsLabel } from '@/counter/checkout';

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

export interface AmountRow {
  label: string;
  /** Rupees taken off, above 0. */
  rupees: number;
}

function taken(rupees: number | null | undefined): number {
  return typeof rupees === 'number' && rupees > 0.004 ? round2(rupees) : 0;
}

/** The offer and the member's discount, as the totals name them. */
export function choiceDiscountRows(
  pricing: Pick<InvoicePricing, 'offerDiscountRupees' | 'appliedOffers' | 'membershipDiscountRupees' | 'membershipDiscountLabel'>,
): AmountRow[] {
  const rows: AmountRow[] = [];
  const offer = taken(pricing.offerDiscountRupees);
  if (offer > 0) {
    const name = pricing.appliedOffers?.[0]?.name?.trim();
    rows.push({ label: name ? offerTotalsLabel(name) : 'Less Offer', rupees: offer });
  }
  const member = taken(pricing.membershipDiscountRupees);
  if (member > 0) rows.push({ label: membershipDiscountTotalsLabel(pricing), rupees: member });
  return rows;
}

/** The store discount the bill took off, 0 when none. */
export function storeDiscountTaken(pricing: Pick<InvoicePricing, 'manualDiscountRupees'>): number {
  return taken(pricing.manualDiscountRupees);
}

/** "Store discount (10%)" for a percentage, else "Store discount". */
export function storeDiscountTotalsLabel(pricing: Pick<InvoicePricing, 'manualDiscountMode' | 'manualDiscountPercent'>): string {
  const percent = pricing.manualDiscountPercent ?? 0;
  return pricing.manualDiscountMode === 'percent' && percent > 0 ? `Store discount (${percent}%)` : 'Store discount';
}

/** Points before the total; the wallet and a gift card after it, down to the amount due. */
export function benefitRows(
  pricing: Pick<InvoicePricing, 'loyaltyRedeemedPoints'>,
  due: { loyaltyRedeemValueRupees: number; walletPaymentRupees: number; billTotalRupees: number; tenderDueRupees: number; fromQuote: boolean },
): { beforeTotal: AmountRow[]; afterTotal: AmountRow[] } {
  const beforeTotal: AmountRow[] = [];
  const points = taken(due.loyaltyRedeemValueRupees);
  if (points > 0) beforeTotal.push({ label: `Loyalty (${pricing.loyaltyRedeemedPoints ?? 0} pts)`, rupees: points });
  const afterTotal: AmountRow[] = [];
  const wallet = taken(due.walletPaymentRupees);
  if (wallet > 0) afterTotal.push({ label: 'Wallet', rupees: wallet });
  // The quote takes the gift card off the due: what is left between total, wallet and due.
  const gift = due.fromQuote ? taken(round2(subtractAmount(subtractAmount(due.billTotalRupees, wallet), due.tenderDueRupees))) : 0;
  if (gift > 0) afterTotal.push({ label: 'Gift card', rupees: gift });
  return { beforeTotal, afterTotal };
}
