import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { round2, roundToRupee, floorToRupee } from './round2';
import { divideAmount, multiplyAmount, percentOf, addAmounts } from './arithmetic';
import { decimalText, fractionOf, over, rupeesHalfUp, times } from './exactOracle.testkit';

const RUNS = { numRuns: 5000 };

describe('round2', () => {
  it.each([
    [1.005, 1.01],
    [1.015, 1.02],
    [2.675, 2.68],
    [1.004999, 1],
    [0.125, 0.13],
    [-1.005, -1],
    [-1.006, -1.01],
    [-0.004, 0],
    [17.9982, 18],
    [0.1 + 0.2, 0.3],
    [1e-7, 0],
    [123456789.125, 123456789.13],
  ])('round2(%s) = %s', (input, expected) => {
    expect(round2(input)).toBe(expected);
  });

  it('rounds a tax of 18 % on 10.75 to 1.94', () => {
    expect(round2(percentOf(10.75, 18))).toBe(1.94);
    expect(round2((10.75 * 18) / 100)).toBe(1.94);
  });

  it('never answers negative zero', () => {
    expect(Object.is(round2(-0.001), 0)).toBe(true);
    expect(Object.is(roundToRupee(-0.4), 0)).toBe(true);
  });

  it('refuses amounts that are not numbers instead of answering NaN', () => {
    expect(() => round2(Number.NaN)).toThrow(RangeError);
    expect(() => round2(Number.POSITIVE_INFINITY)).toThrow(RangeError);
    expect(() => round2('0x10')).toThrow(RangeError);
    expect(() => divideAmount(1, 0)).toThrow('Cannot divide an amount by zero');
  });

  it('rounds to whole rupees with halves up and floors', () => {
    expect([117.5, 117.49, -117.5, 117.99].map(roundToRupee)).toEqual([118, 117, -117, 118]);
    expect([117.99, 118, -0.5].map(floorToRupee)).toEqual([117, 118, -1]);
  });
});

// Amounts of up to 13 significant digits survive the trip through a JavaScript
// number, so the number's shortest text is the decimal that was generated.
const amountText = fc
  .tuple(fc.bigInt({ min: -(10n ** 12n), max: 10n ** 12n }), fc.integer({ min: 0, max: 4 }))
  .map(([m, scale]) => decimalText(m, scale));
const priceText = fc.bigInt({ min: 0n, max: 10_000_000n }).map((m) => decimalText(m, 2));
const qtyText = fc.bigInt({ min: 1n, max: 10_000_000n }).map((m) => decimalText(m, 3));
const rateText = fc.oneof(
  fc.constantFrom('0', '0.25', '3', '5', '12', '18', '28'),
  fc.bigInt({ min: 0n, max: 10_000n }).map((m) => decimalText(m, 2)),
);

// Thousands of generated amounts per property; allow for a busy machine.
describe('round2 against exact decimal arithmetic', { timeout: 60_000 }, () => {
  it('matches half-up rounding of the decimal an amount was written as', () => {
    fc.assert(
      fc.property(amountText, (text) => {
        const expected = rupeesHalfUp(fractionOf(text));
        expect(round2(Number(text))).toBe(expected);
        expect(round2(text)).toBe(expected);
      }),
      RUNS,
    );
  });

  it('rounds quantity × price exactly', () => {
    fc.assert(
      fc.property(qtyText, priceText, (qty, price) => {
        const expected = rupeesHalfUp(times(fractionOf(qty), fractionOf(price)));
        expect(round2(multiplyAmount(Number(qty), Number(price)))).toBe(expected);
      }),
      RUNS,
    );
  });

  it('rounds a percentage of an amount exactly', () => {
    fc.assert(
      fc.property(priceText, rateText, (amount, rate) => {
        const expected = rupeesHalfUp(over(times(fractionOf(amount), fractionOf(rate)), fractionOf('100')));
        expect(round2(percentOf(Number(amount), Number(rate)))).toBe(expected);
      }),
      RUNS,
    );
  });

  it('rounds the taxable part of a tax-inclusive amount exactly', () => {
    fc.assert(
      fc.property(priceText, rateText, (amount, rate) => {
        // taxable = amount / (1 + rate / 100) = amount × 100 / (100 + rate)
        const r = fractionOf(rate);
        const divisor = { num: r.num + 100n * r.den, den: r.den };
        const expected = rupeesHalfUp(over(times(fractionOf(amount), fractionOf('100')), divisor));
        const got = round2(divideAmount(Number(amount), addAmounts(1, percentOf(1, Number(rate)))));
        expect(got).toBe(expected);
      }),
      RUNS,
    );
  });
});
