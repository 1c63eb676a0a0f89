import { describe, expect, it } from 'vitest';
import {
  buildBarcodeIndex,
  lookupBarcodeIndex,
  looksLikeBarcode,
  mergeIntoBarcodeIndex,
  normalizeScanInput,
  shouldOpenVariantSearchOnScanMiss,
  shouldScanAsBarcode,
} from '.';

describe('what reads as a barcode', () => {
  it.each([
    ['*12345678*', true],
    ['SHIRT', false],
    ['AB12345678', true],
    ['1234', true],
    ['12 34', false],
    ['123', true],
    ['12', false],
    ['', false],
    ['ABCDEFGHIJKL', true],
    ['SHIRT-XL', true],
    ['8906104500014\r', true],
    ['basmati rice', false],
  ])('%j → %s', (text, expected) => {
    expect(looksLikeBarcode(text)).toBe(expected);
  });

  it.each([
    ['  *12345678*  ', '12345678'],
    ['8906104500014\r', '8906104500014'],
    ['**', '**'],
    ['* AB12 *', 'AB12'],
  ])('normalises %j to %j', (text, expected) => expect(normalizeScanInput(text)).toBe(expected));
});

describe('the barcode index', () => {
  const cashew = { id: 'cashew', barcode: 'KT8906104500328', barcodeAliases: [] };
  const dal = { id: 'dal', barcode: '8906104500052', barcodeAliases: [' 8906104590053 ', '8906104590053', ''] };
  const index = buildBarcodeIndex([cashew, dal]);

  it.each([
    ['8906104500052', 'dal'],
    ['8906104590053', 'dal'],
    ['KT8906104500328', 'cashew'],
    ['kt8906104500328', 'cashew'],
    ['8906104500328', 'cashew'],
    ['AB8906104500052', 'dal'],
    ['8906104500099', undefined],
  ])('%s → %s', (code, id) => expect(lookupBarcodeIndex(index, code)?.id).toBe(id));

  it('keeps the later item for a shared code', () => {
    const merged = mergeIntoBarcodeIndex(buildBarcodeIndex([dal]), [{ id: 'dal-new', barcode: '8906104500052', barcodeAliases: [] }]);
    expect(lookupBarcodeIndex(merged, '8906104500052')?.id).toBe('dal-new');
    expect(lookupBarcodeIndex(merged, '8906104590053')?.id).toBe('dal');
  });

  it('sends known names to the scan and unknown words to the picker', () => {
    const named = buildBarcodeIndex([{ id: 'bag', barcode: 'BAG' }]);
    expect(shouldScanAsBarcode('bag', named)).toBe(true);
    expect(shouldScanAsBarcode('atta', named)).toBe(false);
    expect(shouldOpenVariantSearchOnScanMiss('atta', named)).toBe(true);
    expect(shouldOpenVariantSearchOnScanMiss('8906104500014', named)).toBe(false);
  });
});
