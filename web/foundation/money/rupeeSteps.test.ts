import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { addAmounts, divideAmount, multiplyAmount, percentOf, subtractAmount, sumAmounts } from './arithmetic';
import { MoneyDecimal } from './amount';
import { paiseToRupees, rupeesToPaise } from './paise';
import { round2 } from './round2';
import {
  addRupees,
  divideRupees,
  multiplyRupees,
  percentOfRupees,
  rupeesBeforePercent,
  subtractRupees,
  sumRupees,
} from './rupeeSteps';
import { decimalText } from './exactOracle.testkit';

const RUNS = { numRuns: 3000 };

/** round2 worked only in decimals, as the reference for every integer shortcut. */
function decimalRound2(value: MoneyDecimal): number {
  const n = value.toDecimalPlaces(2, MoneyDecimal.ROUND_HALF_CEIL).toNumber();
  return n === 0 ? 0 : n;
}

// Amounts of every kind a number can carry: a few decimals (the usual case), sums
// that picked up a binary hair (0.1 + 0.2), enormous values far past what whole
// integers hold, tiny ones, negatives and zero of either sign.
const amount = fc.oneof(
  fc.tuple(fc.integer({ min: -10_000_000, max: 10_000_000 }), fc.integer({ min: 0, max: 4 })).map(([m, s]) => Number(decimalText(BigInt(m), s))),
  fc.tuple(fc.bigInt({ min: -(10n ** 18n), max: 10n ** 18n }), fc.integer({ min: 0, max: 9 })).map(([m, s]) => Number(decimalText(m, s))),
  fc.tuple(fc.integer({ min: 0, max: 100_000 }), fc.integer({ min: 0, max: 100_000 })).map(([a, b]) => a / 100 + b / 1000),
  fc.double({ noNaN: true, noDefaultInfinity: true, min: -1e22, max: 1e22 }),
  fc.constantFrom(0, -0, 0.005, -0.005, 1.005, 2.675, 0.1 + 0.2, 2 ** 53, 2 ** 51 / 100, 2 ** 51 / 100 + 0.01, 9007199254740.99, 1e-9),
);
const percent = fc.oneof(fc.constantFrom(0, 0.25, 3, 5, 12, 18, 28, 12.5, -12.5), amount);

function same(got: number, expected: number): void {
  // toBe also tells 0 from -0: round2 never answers -0.
  expect(got).toBe(expected);
}

describe('rounded rupee steps match the decimal chain exactly', { timeout: 60_000 }, () => {
  it('round2 of a number', () => {
    fc.assert(fc.property(amount, (a) => same(round2(a), decimalRound2(new MoneyDecimal(a)))), RUNS);
  });

  it('sums and differences', () => {
    fc.assert(
      fc.property(amount, amount, (a, b) => {
        same(addRupees(a, b), decimalRound2(addAmounts(a, b)));
        same(subtractRupees(a, b), decimalRound2(subtractAmount(a, b)));
      }),
      RUNS,
    );
    fc.assert(fc.property(fc.array(amount, { maxLength: 20 }), (values) => same(sumRupees(values), decimalRound2(sumAmounts(values)))), RUNS);
  });

  it('products, percentages and quotients', () => {
    fc.assert(
      fc.property(amount, amount, percent, (a, b, p) => {
        same(multiplyRupees(a, b), decimalRound2(multiplyAmount(a, b)));
        same(percentOfRupees(a, p), decimalRound2(percentOf(a, p)));
        if (b !== 0) same(divideRupees(a, b), decimalRound2(divideAmount(a, b)));
        if (p !== -100) same(rupeesBeforePercent(a, p), decimalRound2(divideAmount(multiplyAmount(a, 100), addAmounts(100, p))));
      }),
      RUNS,
    );
  });

  it('paise of rupees and back', () => {
    fc.assert(
      fc.property(amount, (a) => {
        const paise = rupeesToPaise(a);
        expect(paise).toBe(BigInt(new MoneyDecimal(a).times(100).toDecimalPlaces(0, MoneyDecimal.ROUND_HALF_CEIL).toFixed(0)));
        same(paiseToRupees(paise), decimalRound2(new MoneyDecimal(paise.toString()).div(100)));
      }),
      RUNS,
    );
  });

  it.each([
    ['1.005 + 0', addRupees(1.005, 0), 1.01],
    ['-1.005 + 0 (halves towards +∞)', addRupees(-1.005, 0), -1],
    ['0.1 + 0.2', addRupees(0.1, 0.2), 0.3],
    ['10.75 at 18 %', percentOfRupees(10.75, 18), 1.94],
    ['1.5 × 99.99', multiplyRupees(1.5, 99.99), 149.99],
    ['118 with 18 % inside', rupeesBeforePercent(118, 18), 100],
    ['105 with 0.25 % inside', rupeesBeforePercent(105, 0.25), 104.74],
    ['1.93 ÷ 2', divideRupees(1.93, 2), 0.97],
    ['-0.001 + 0 is +0', addRupees(-0.001, 0), 0],
    // Past 2^53 paise the integers give way to decimals, still exact.
    ['9e15 + 0.01', addRupees(9e15, 0.01), 9e15],
    ['2^53 × 1.5', multiplyRupees(2 ** 53, 1.5), 13510798882111488],
  ])('%s', (_name, got, expected) => same(got, expected));

  it('refuses what is no amount, as the decimals do', () => {
    expect(() => addRupees(Number.NaN, 1)).toThrow(RangeError);
    expect(() => multiplyRupees(Number.POSITIVE_INFINITY, 1)).toThrow(RangeError);
    expect(() => sumRupees([1, Number.NaN])).toThrow(RangeError);
    expect(() => divideRupees(1, 0)).toThrow('Cannot divide an amount by zero');
    expect(() => divideRupees(1, -0)).toThrow('Cannot divide an amount by zero');
  });
});
