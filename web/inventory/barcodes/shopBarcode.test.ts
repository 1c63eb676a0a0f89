import { describe, expect, it } from 'vitest';
import {
  barcodesEquivalentForLookup,
  normalizeShopBarcodeInput,
  shopBarcodePrintPayload,
  stripEmbeddedCostCodePrefix,
} from './shopBarcode';
import { findItemByBarcode } from './findItemByBarcode';
import { resolveLabelBarcode } from './labelBarcode';

const EAN = '8901234567890';

describe('barcode input and print format', () => {
  it.each([
    ['  890 1234\t56789 0 ', EAN],
    ['x'.repeat(70), 'x'.repeat(64)],
    [null, ''],
  ])('normalises %j', (input, expected) => {
    expect(normalizeShopBarcodeInput(input)).toBe(expected);
  });

  it.each([
    [' 8901234567890 ', { format: 'EAN13', value: EAN }],
    ['890123456789', { format: 'CODE128', value: '890123456789' }],
    ['ABC-12', { format: 'CODE128', value: 'ABC-12' }],
    ['', { format: 'CODE128', value: '' }],
  ])('prints %j', (code, expected) => {
    expect(shopBarcodePrintPayload(code)).toEqual(expected);
  });
});

describe('cost-code prefix and lookup equivalence', () => {
  it.each([
    [`KC${EAN}`, EAN],
    [`kc ${EAN}`, EAN],
    [`1234${EAN}`, EAN],
    [`ABCDE${EAN}`, `ABCDE${EAN}`],
    ['KC1234567890', 'KC1234567890'],
    ['KC890', 'KC890'],
    [EAN, EAN],
  ])('strips %j to %j', (code, expected) => {
    expect(stripEmbeddedCostCodePrefix(code)).toBe(expected);
  });

  it.each([
    [`KC${EAN}`, EAN, true],
    [`kc${EAN}`, EAN, true],
    [`AB${EAN}`, `kc${EAN}`, true],
    ['abc123', 'ABC123', true],
    ['KC1234567890', '1234567890', false],
    ['', '', false],
    ['  ', EAN, false],
  ])('%j and %j are equivalent: %s', (a, b, expected) => {
    expect(barcodesEquivalentForLookup(a, b)).toBe(expected);
    expect(barcodesEquivalentForLookup(b, a)).toBe(expected);
  });
});

describe('findItemByBarcode', () => {
  const prefixed = { id: 'prefixed', barcode: `KC${EAN}` };
  const plain = { id: 'plain', barcode: EAN };
  const aliased = { id: 'aliased', barcode: 'NEW-1', barcodeAliases: [null, 'old-7'] };

  it('prefers an exact match over an earlier stripped match', () => {
    expect(findItemByBarcode([prefixed, plain], EAN)?.id).toBe('plain');
    expect(findItemByBarcode([plain, prefixed], `KC${EAN}`)?.id).toBe('prefixed');
  });

  it('falls back to the first stripped match, aliases included', () => {
    expect(findItemByBarcode([aliased, prefixed], `ZZ${EAN}`)?.id).toBe('prefixed');
    expect(findItemByBarcode([prefixed, aliased], ' OLD-7 ')?.id).toBe('aliased');
    expect(findItemByBarcode([{ id: 'none', barcode: null }], '')).toBeUndefined();
  });
});

describe('resolveLabelBarcode', () => {
  it.each([
    ['embedding on puts the code in front', EAN, 'KC', true, `KC${EAN}`],
    ['embedding on does not repeat the code', `kc${EAN}`, 'KC', true, `kc${EAN}`],
    ['embedding on without a code prints the barcode', EAN, ' ', true, EAN],
    ['embedding off removes the code', `KC${EAN}`, 'kc', false, EAN],
    ['embedding off removes a code on a non-GS1 barcode', 'KC00123', 'KC', false, '00123'],
    ['embedding off strips another code in front of 890', `AB${EAN}`, 'KC', false, EAN],
    ['a digit code is not cut off a digit barcode', EAN, '89', false, EAN],
    ['a digit code before 890 still goes', `12${EAN}`, '12', false, EAN],
    ['a barcode that is only the code stays', 'KC', 'KC', false, 'KC'],
  ])('%s', (_name, barcode, code, embed, expected) => {
    expect(resolveLabelBarcode(barcode, code, embed)).toBe(expected);
  });
});
