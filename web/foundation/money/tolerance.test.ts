import { describe, expect, it } from 'vitest';
import { amountsMatch, exceedsBy, isAmountPresent, isZeroAmount } from './tolerance';

describe('amount tolerances', () => {
  it.each([
    [0, true, false],
    [0.004, true, false],
    [-0.004, true, false],
    [0.005, false, true],
    [-0.005, false, false],
    [0.01, false, true],
  ])('%s: zero %s, present %s', (amount, zero, present) => {
    expect(isZeroAmount(amount)).toBe(zero);
    expect(isAmountPresent(amount)).toBe(present);
  });

  it.each([
    // 100.02 − 100 is 0.0199999… in binary floating point; the comparison must be exact.
    [100.02, 100, true, false],
    [100.03, 100, false, true],
    [100, 100.02, true, false],
    [99.97, 100, false, false],
    [0.3, 0.1 + 0.2, true, false],
  ])('%s against %s: match %s, exceeds %s', (a, b, match, exceeds) => {
    expect(amountsMatch(a, b)).toBe(match);
    expect(exceedsBy(a, b)).toBe(exceeds);
  });

  it('takes another tolerance when asked', () => {
    expect(amountsMatch(10.005, 10, 0.005)).toBe(true);
    expect(amountsMatch(10.006, 10, 0.005)).toBe(false);
  });
});
