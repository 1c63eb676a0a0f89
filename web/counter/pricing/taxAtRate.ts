import { percentOfRupees, rupeesBeforePercent, subtractRupees } from '@/foundation/money';

/**
 * The taxable value and tax of an amount at one rate: taken out of the amount
 * when prices include tax, else added on top. No rate, no tax.
 */
export function taxAtRate(amount: number, rate: number, included: boolean): { taxable: number; tax: number } {
  if (rate <= 0) return { taxable: amount, tax: 0 };
  if (included) {
    const taxable = rupeesBeforePercent(amount, rate);
    return { taxable, tax: subtractRupees(amount, taxable) };
  }
  return { taxable: amount, tax: percentOfRupees(amount, rate) };
}
