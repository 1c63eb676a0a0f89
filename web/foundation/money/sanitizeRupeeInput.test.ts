import { describe, expect, it } from 'vitest';
import { sanitizeRupeeInput } from './sanitizeRupeeInput';

describe('sanitizeRupeeInput', () => {
  it.each([
    ['1,2a3.4.56', 2, '123.45'],
    ['12.', 2, '12.'],
    ['12..', 2, '12.'],
    ['', 2, ''],
    ['abc', 2, ''],
    ['₹ 1,500', 2, '1500'],
    ['.5', 2, '.5'],
    ['-12.5', 2, '12.5'],
    ['12.3456', 3, '12.345'],
    ['12.34', 0, '12'],
    ['12.', 0, '12'],
  ])('%j with %i decimals gives %j', (text, decimals, expected) => {
    expect(sanitizeRupeeInput(text, decimals)).toBe(expected);
  });
});
