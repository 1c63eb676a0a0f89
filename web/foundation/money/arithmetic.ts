import { MoneyDecimal, toDecimal, type AmountInput } from './amount';

/*
 * Exact operations on amounts. They answer decimals so that a chain such as
 * round2(percentOf(net, rate)) is rounded once, at the end, on the exact value.
 */

export function addAmounts(...values: AmountInput[]): MoneyDecimal {
  return values.reduce<MoneyDecimal>((total, v) => total.plus(toDecimal(v)), new MoneyDecimal(0));
}

export function sumAmounts(values: Iterable<AmountInput>): MoneyDecimal {
  return addAmounts(...values);
}

export function subtractAmount(from: AmountInput, amount: AmountInput): MoneyDecimal {
  return toDecimal(from).minus(toDecimal(amount));
}

export function multiplyAmount(amount: AmountInput, factor: AmountInput): MoneyDecimal {
  return toDecimal(amount).times(toDecimal(factor));
}

/** Division to 40 significant digits; dividing by zero throws a RangeError. */
export function divideAmount(amount: AmountInput, divisor: AmountInput): MoneyDecimal {
  const d = toDecimal(divisor);
  if (d.isZero()) throw new RangeError('Cannot divide an amount by zero');
  return toDecimal(amount).div(d);
}

/** amount × percent / 100, exactly (10.75 at 18 % is 1.935). */
export function percentOf(amount: AmountInput, percent: AmountInput): MoneyDecimal {
  return toDecimal(amount).times(toDecimal(percent)).div(100);
}

export function maxAmount(first: AmountInput, ...rest: AmountInput[]): MoneyDecimal {
  return rest.reduce<MoneyDecimal>((m, v) => MoneyDecimal.max(m, toDecimal(v)), toDecimal(first));
}

export function minAmount(first: AmountInput, ...rest: AmountInput[]): MoneyDecimal {
  return rest.reduce<MoneyDecimal>((m, v) => MoneyDecimal.min(m, toDecimal(v)), toDecimal(first));
}
