import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { paiseToRupees, paiseToRupeeText, rupeesToPaise, toWholePaise } from './paise';
import { decimalText, fractionOf, paiseHalfUp } from './exactOracle.testkit';

describe('rupeesToPaise', { timeout: 60_000 }, () => {
  it.each<[Parameters<typeof rupeesToPaise>[0], bigint]>([
    ['1,234.5', 123450n],
    ['1,00,000', 10000000n],
    [' 12.34 ', 1234n],
    ['no number', 0n],
    ['', 0n],
    ['0x10', 0n],
    [null, 0n],
    [undefined, 0n],
    [Number.NaN, 0n],
    [1.005, 101n],
    [118, 11800n],
    [0.1 + 0.2, 30n],
    [-12.345, -1234n],
    [5n, 500n],
    ['99999999999999.99', 9999999999999999n],
  ])('rupeesToPaise(%s) = %s', (input, expected) => {
    expect(rupeesToPaise(input)).toBe(expected);
  });

  it('agrees with exact decimal arithmetic', () => {
    fc.assert(
      fc.property(fc.bigInt({ min: -(10n ** 13n), max: 10n ** 13n }), fc.integer({ min: 0, max: 3 }), (m, scale) => {
        const text = decimalText(m, scale);
        expect(rupeesToPaise(Number(text))).toBe(paiseHalfUp(fractionOf(text)));
      }),
      { numRuns: 3000 },
    );
  });
});

describe('paise to rupees', { timeout: 60_000 }, () => {
  it.each<[Parameters<typeof paiseToRupees>[0], number]>([
    [12345n, 123.45],
    [12345, 123.45],
    ['12345', 123.45],
    ['1,234', 12.34],
    [-5n, -0.05],
    ['junk', 0],
    [null, 0],
  ])('paiseToRupees(%s) = %s', (input, expected) => {
    expect(paiseToRupees(input)).toBe(expected);
  });

  it('writes exact rupee text for any paise', () => {
    expect([12345n, 5n, -5n, 0n, 10000000n, 123456789012345678901n].map(paiseToRupeeText)).toEqual([
      '123.45', '0.05', '-0.05', '0.00', '100000.00', '1234567890123456789.01',
    ]);
  });

  it('rounds paise given with a fraction to whole paise', () => {
    expect([12.5, 12.49, '7.5', 'x', 9n].map(toWholePaise)).toEqual([13n, 12n, 8n, 0n, 9n]);
  });

  it('round-trips whole paise through rupees for amounts a shop meets', () => {
    fc.assert(
      fc.property(fc.bigInt({ min: -(10n ** 15n), max: 10n ** 15n }), (paise) => {
        expect(rupeesToPaise(paiseToRupees(paise))).toBe(paise);
      }),
      { numRuns: 3000 },
    );
  });
});
