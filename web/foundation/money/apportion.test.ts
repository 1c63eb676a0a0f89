import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { apportionPaise, apportionRupees, apportionWholeRupees } from './apportion';
import { rupeesToPaise, paiseToRupees } from './paise';

describe('apportioning an amount over parts', () => {
  it.each([
    { name: '10 % of [33.33, 33.33, a free gift] is 6.67, never 6.68', weights: [33.33, 33.33, 0], amount: 6.67, expected: [3.33, 3.34, 0] },
    { name: '0.05 over ten ₹1 lines is five paise in all', weights: Array(10).fill(1), amount: 0.05, expected: [0, 0, 0, 0, 0, 0.01, 0.01, 0.01, 0.01, 0.01] },
    { name: '₹100 over three equal lines: the last takes the spare paisa', weights: [100, 100, 100], amount: 100, expected: [33.33, 33.33, 33.34] },
    { name: '10 over 33.33, 33.33, 33.34 gives 3.33, 3.33, 3.34', weights: [33.33, 33.33, 33.34], amount: 10, expected: [3.33, 3.33, 3.34] },
    { name: 'nothing to share over nothing', weights: [0, 0], amount: 5, expected: [0, 0] },
  ])('$name', ({ weights, amount, expected }) => {
    expect(apportionRupees(weights, amount)).toEqual(expected);
  });

  it('adds up exactly and keeps each share within its weight', () => {
    fc.assert(
      fc.property(fc.array(fc.bigInt({ min: -50n, max: 100_000n }), { minLength: 1, maxLength: 15 }), fc.bigInt({ min: 0n, max: 2_000_000n }), (weights, asked) => {
        const sum = weights.reduce((a, w) => a + (w > 0n ? w : 0n), 0n);
        const total = asked > sum ? sum : asked;
        const shares = apportionPaise(weights, total);
        expect(shares.reduce((a, b) => a + b, 0n)).toBe(sum > 0n ? total : 0n);
        shares.forEach((share, i) => {
          expect(share >= 0n).toBe(true);
          expect(share <= ((weights[i] ?? 0n) > 0n ? (weights[i] as bigint) : 0n)).toBe(true);
        });
      }),
      { numRuns: 300 },
    );
  });

  it('shares rupee numbers as the big-integer apportioning does, ties either way', () => {
    const rupees = fc.oneof(
      fc.integer({ min: -5_000, max: 10_000_000 }).map((p) => p / 100),
      fc.double({ noNaN: true, noDefaultInfinity: true, min: -10, max: 1e16 }),
      fc.constantFrom(0, 0.005, 33.33, 1e13),
    );
    fc.assert(
      fc.property(fc.array(rupees, { maxLength: 15 }), rupees, fc.constantFrom('first' as const, 'last' as const), (weights, amount, ties) => {
        const expected = apportionPaise(weights.map(rupeesToPaise), rupeesToPaise(amount), ties).map(paiseToRupees);
        expect(apportionRupees(weights, amount, ties)).toEqual(expected);
      }),
      { numRuns: 1000 },
    );
  });

  it.each([
    { name: 'CGST and SGST of ₹19 print as 10 + 9', parts: [9.5, 9.5], target: undefined, expected: [10, 9] },
    { name: 'two lines of ₹10.50 under a total of ₹21 print as 11 + 10', parts: [10.5, 10.5], target: 21, expected: [11, 10] },
    { name: 'whole amounts stay as they are', parts: [12, 30], target: undefined, expected: [12, 30] },
    { name: 'the parts of 21.40 print as 21 in all', parts: [10.7, 10.7], target: undefined, expected: [11, 10] },
  ])('$name', ({ parts, target, expected }) => {
    const printed = apportionWholeRupees(parts, target);
    expect(printed).toEqual(expected);
  });
});
