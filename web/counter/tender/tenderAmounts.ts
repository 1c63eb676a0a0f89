import { MoneyDecimal, parseDecimalText, paiseToRupeeText, round2, rupeesToPaise, toNumber } from '@/foundation/money';

/** A typed rupee amount: null when the text is no number (blank included). */
export function readTypedRupees(text: string | null | undefined): number | null {
  if (typeof text !== 'string') return null;
  const parsed = parseDecimalText(text.replace(/,/g, ''));
  return parsed === null || !parsed.isFinite() ? null : toNumber(parsed);
}

/** Rupees as a field shows them: always two decimals ("600.00", "0.50"). */
export function rupeeFieldText(rupees: number): string {
  return paiseToRupeeText(rupeesToPaise(round2(rupees)));
}

/** The amount rounded up to the whole rupee: what "Exact" hands over for ₹499.50. */
export function ceilToRupee(rupees: number): number {
  const value = new MoneyDecimal(round2(rupees)).ceil().toNumber();
  return value === 0 ? 0 : value;
}
