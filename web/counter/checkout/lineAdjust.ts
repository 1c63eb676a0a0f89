import { addAmounts, isAmountPresent, maxAmount, minAmount, multiplyAmount, percentOf, round2, subtractAmount } from '@/foundation/money';
import type { CartLine } from '@/counter/cart';
import { getMaxCatalogDiscountPercent } from '@/inventory/pricing';
import { lineCatalogDiscountRupees } from './offerChoice';

export const LINE_ADJUST_TEXTS = {
  note: 'Changes apply to this bill only. Product price in inventory stays the same.',
  productDiscount: 'Product discount',
  extraDiscount: 'Extra discount on this bill',
  percent: 'Percent %',
  amount: 'Amount ₹',
  removeExtra: 'Remove extra',
  preview: 'Line total after discount',
  apply: 'Apply',
  cancel: 'Cancel',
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

/** What the cashier has typed in the line's dialog. */
export interface LineAdjustEntry {
  productPercentText: string;
  extraMode: ExtraDiscountMode;
  extraText: string;
}

function typedNumber(text: string): number {
  const value = Number(text.trim());
  return text.trim() !== '' && Number.isFinite(value) ? value : 0;
}

/** The dialog opens on the line as it is: its granted percentage and its extra, reopened by `reopenedExtraDiscount`. */
export function lineAdjustStart(line: CartLine): LineAdjustEntry {
  const max = getMaxCatalogDiscountPercent(line.catalogDiscountKind, line.catalogDiscountValue);
  const granted = typeof line.catalogDiscountPercentApplied === 'number' ? clampProductDiscountPercent(line, line.catalogDiscountPercentApplied) : max;
  const extra = typeof line.lineExtraDiscountRupees === 'number' && line.lineExtraDiscountRupees > 0.004 ? line.lineExtraDiscountRupees : 0;
  const reopened = extra > 0 ? reopenedExtraDiscount(lineGross(line), extra) : { mode: 'rupees' as const, value: 0 };
  return {
    productPercentText: max === null ? '' : String(granted ?? 0),
    extraMode: reopened.mode,
    extraText: extra > 0 ? String(reopened.value) : '',
  };
}

/**
 * The line with the dialog's choices: the granted percentage (within the catalogue's) when the
 * line has a percentage rule, and the extra only where extras are allowed (else the line keeps its own).
 */
export function applyLineAdjust(line: CartLine, entry: LineAdjustEntry, allowPerLineBillDiscount: boolean): CartLine {
  const next: CartLine = { ...line };
  if (getMaxCatalogDiscountPercent(line.catalogDiscountKind, line.catalogDiscountValue) !== null) {
    next.catalogDiscountPercentApplied = clampProductDiscountPercent(line, typedNumber(entry.productPercentText));
  }
  if (allowPerLineBillDiscount) {
    next.lineExtraDiscountRupees = lineExtraDiscountRupees(lineGross(line), entry.extraMode, typedNumber(entry.extraText));
  }
  return next;
}

/** "Line total after discount": qty × price less the catalogue discount and the extra, never below nothing. */
export function lineTotalAfterAdjust(line: CartLine): number {
  const extra = typeof line.lineExtraDiscountRupees === 'number' ? line.lineExtraDiscountRupees : 0;
  const off = round2(minAmount(lineGross(line), round2(addAmounts(lineCatalogDiscountRupees(line), extra))));
  return round2(maxAmount(0, subtractAmount(lineGross(line), off)));
}
