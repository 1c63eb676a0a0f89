import { describe, expect, it } from 'vitest';
import { formatINR, formatRupees } from './formatINR';

describe('formatINR', () => {
  it.each<[Parameters<typeof formatINR>[0], string]>([
    [10000000n, '₹1,00,000'],
    [12345n, '₹123.45'],
    [12300n, '₹123'],
    [12350n, '₹123.5'],
    [-12345n, '-₹123.45'],
    [0n, '₹0'],
    [5n, '₹0.05'],
    [123456789n, '₹12,34,567.89'],
    // Beyond what a double holds exactly: every paisa is kept.
    [1234567890123456789n, '₹12,34,56,78,90,12,34,567.89'],
    [12345.4, '₹123.45'],
    [12345.5, '₹123.46'],
    [-0.4, '₹0'],
    ['1,23,450', '₹1,234.5'],
    ['junk', '₹0'],
    [null, '₹0'],
  ])('formatINR(%s) = %s', (paise, expected) => {
    expect(formatINR(paise)).toBe(expected);
  });

  it('formats rupees through whole paise', () => {
    expect(formatRupees(1.005)).toBe('₹1.01');
    expect(formatRupees('1,00,000')).toBe('₹1,00,000');
    expect(formatRupees(-123.45)).toBe('-₹123.45');
  });

  it('honours another locale', () => {
    expect(formatINR(10000000n, 'en-US')).toBe('₹100,000');
  });
});
