import { describe, expect, it } from 'vitest';
import {
  capabilitiesForSectors,
  defaultVariantAxisForSectors,
  inventoryFieldsForSectors,
  variantsExpectedForSectors,
} from './sectorCapabilities';
import { sizePresetsForSectors } from './sizePresets';
import { variantAxisLabel } from './variantAxis';

describe('what the trades offer', () => {
  it('unites capabilities and fields in first-seen order without repeats', () => {
    expect(capabilitiesForSectors(['CLOTHING', 'GROCERY'])).toEqual([
      'size_color_matrix', 'udhaar', 'weight_units', 'expiry_tracking',
    ]);
    expect(inventoryFieldsForSectors(['PHARMACY', 'COSMETICS'])).toEqual(['batch', 'expiryDate', 'brand', 'shade', 'volume']);
    expect(inventoryFieldsForSectors(['GENERAL'])).toEqual([]);
  });

  it.each([
    [['CLOTHING', 'GROCERY'], 'size', 'Apparel S–XXL'],
    [['GROCERY', 'ELECTRONICS'], 'pack', 'Weight packs'],
    [['ELECTRONICS'], 'model', 'Storage'],
    [['STATIONERY'], 'variant', 'Common options'],
    [['FURNITURE', 'ELECTRONICS'], 'model', 'Dimensions'],
    [['JEWELLERY'], 'pack', 'Common options'],
    [[], 'variant', 'Common options'],
  ])('%j: axis %s, first preset %s', (sectors, axis, preset) => {
    expect(defaultVariantAxisForSectors(sectors)).toBe(axis);
    expect(sizePresetsForSectors(sectors)[0]?.label).toBe(preset);
  });

  it('expects variants only for apparel and footwear', () => {
    expect(variantsExpectedForSectors(['GROCERY', 'FOOTWEAR'])).toBe(true);
    expect(variantsExpectedForSectors(['GROCERY'])).toBe(false);
  });

  it.each([
    ['size', 'Size'],
    [' COLOR ', 'Colour'],
    ['colour', 'Colour'],
    ['', 'Variant'],
    [null, 'Variant'],
    ['flavour', 'Flavour'],
    ['constructor', 'Constructor'],
  ])('the axis %j is headed %s', (axis, label) => {
    expect(variantAxisLabel(axis)).toBe(label);
  });
});
