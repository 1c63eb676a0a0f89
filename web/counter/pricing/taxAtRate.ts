import { addAmounts, divideAmount, multiplyAmount, percentOf, round2, subtractAmount } from '@/foundation/money';

/**
 * The taxable value and tax of an amount at one rate: taken out of the amount
 * when prices include tax, else added on top. No rate, no tax.
 */
export function taxAtRate(amount: number, rate: number, included: boolean): { taxable: number; tax: number } {
  if (rate <= 0) return { taxable: amount, tax: 0 };
  if (included) {
    const taxable = round2(divideAmount(multiplyAmount(amount, 100), addAmounts(100, rate)));
    return { taxable, tax: round2(subtractAmount(amount, taxable)) };
  }
  return { taxable: amount, tax: round2(percentOf(amount, rate)) };
}
