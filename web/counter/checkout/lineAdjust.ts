import { isAmountPresent, minAmount, multiplyAmount, percentOf, round2 } from '@/foundation/money';
import type { CartLine } from '@/counter/cart';
import { getMaxCatalogDiscountPercent } from '@/inventory/pricing';

export const LINE_ADJUST_TEXTS = {
  note: 'Changes apply to this bill only. Product price in inventory stays the same.',
  productDiscount: 'Product discount',
  extraDiscount: 'Extra discount on this bill',
  percent: 'Percent %',
  amount: 'Amount ₹',
  removeExtra: 'Remove extra',
  preview: 'Line total after discount',
} as const;

export function productDiscountAllowanceText(maxPercent: number): string {
  return `Allowed up to ${maxPercent}% on this item.`;
}

/** The pencil shows on a line whose catalogue rule is a percentage, or for every line when extras are allowed; never on skip lines. */
export function canAdjustLine(line: CartLine, allowPerLineBillDiscount: boolean): boolean {
  if (line.skipBillDiscounts === true) return false;
  return allowPerLineBillDiscount || getMaxCatalogDiscountPercent(line.catalogDiscountKind, line.catalogDiscountValue) !== null;
}

/** The granted percentage, clamped into 0 … the catalogue's. */
export function clampProductDiscountPercent(line: CartLine, percent: number): number {
  const max = getMaxCatalogDiscountPercent(line.catalogDiscountKind, line.catalogDiscountValue) ?? 0;
  return Math.min(max, Math.max(0, Number.isFinite(percent) ? percent : 0));
}

export type ExtraDiscountMode = 'percent' | 'rupees';

/** The extra rupees off a line of `lineRupees`: never more than the line, kept only above 0.004. */
export function lineExtraDiscountRupees(lineRupees: number, mode: ExtraDiscountMode, value: number): number | null {
  const amount = Number.isFinite(value) ? Math.max(0, value) : 0;
  const off =
    mode === 'percent'
      ? round2(minAmount(lineRupees, percentOf(lineRupees, Math.min(100, amount))))
      : round2(minAmount(lineRupees, amount));
  return isAmountPresent(off) ? off : null;
}

/**
 * How an extra reopens: as a whole-number percentage when one gives it back within 0.02 (₹15 of
 * ₹150 reopens as 10 %), else as rupees (₹16 stays ₹16).
 */
export function reopenedExtraDiscount(lineRupees: number, extraRupees: number): { mode: ExtraDiscountMode; value: number } {
  if (lineRupees > 0) {
    const percent = Math.round((extraRupees / lineRupees) * 100);
    if (percent > 0 && percent <= 100 && Math.abs(round2(percentOf(lineRupees, percent)) - extraRupees) <= 0.02) {
      return { mode: 'percent', value: percent };
    }
  }
  return { mode: 'rupees', value: round2(extraRupees) };
}

/** The line's own value before the extra: qty × price. */
export function lineGross(line: Pick<CartLine, 'qty' | 'priceRupees'>): number {
  return round2(multiplyAmount(line.qty, line.priceRupees));
}
