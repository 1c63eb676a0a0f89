import { describe, expect, it } from 'vitest';
import {
  variantAttributeChips,
  variantDisplayName,
  variantProductName,
  variantSecondaryHint,
  variantSubtitle,
  variantSubtitleForInvoice,
} from './variantDisplay';

describe('variant display', () => {
  const kurta = { productName: 'Kurta', name: 'Kurta', color: 'Red', size: 'M', variantAxis: 'size' };

  it.each([
    [kurta, 'Red · Size M', 'Kurta — Red — Size M'],
    [{ ...kurta, variantLabel: 'Free size' }, 'Red · Free size', 'Kurta — Red — Free size'],
    [{ productName: 'Rice', size: '1kg', variantAxis: 'pack' }, 'Pack 1kg', 'Rice — Pack 1kg'],
    [{ name: '  ', color: ' ' }, '', 'Item'],
  ])('%o: subtitle %j, name %j', (variant, subtitle, name) => {
    expect(variantSubtitle(variant)).toBe(subtitle);
    expect(variantDisplayName(variant)).toBe(name);
  });

  it('leaves the size off bills when the shop hides sizes', () => {
    expect(variantSubtitleForInvoice(kurta, false)).toBe('Red');
    expect(variantSubtitleForInvoice(kurta, true)).toBe('Red · Size M');
  });

  it.each([
    [kurta, 'Red · Size M'],
    [{ productName: 'Kurta', name: 'Kurta (old stock)' }, 'Kurta (old stock)'],
    [{ productName: 'Kurta', name: 'Kurta', barcode: '8901', sku: 'K1' }, '8901'],
    [{ productName: 'Kurta', sku: 'K1' }, 'K1'],
    [{ productName: 'Kurta' }, null],
  ])('the secondary hint of %o is %j', (variant, hint) => {
    expect(variantSecondaryHint(variant)).toBe(hint);
  });

  it('lists brand, size, colour, SKU and the filled-in extra fields', () => {
    const chips = variantAttributeChips({
      brand: 'Urbanweave',
      size: '1kg',
      variantAxis: 'pack',
      color: 'Blue',
      sku: 'K-1',
      attributes: { material: 'Cotton', warrantyMonths: 12, blank: ' ', flag: true as unknown as string },
    });
    expect(chips).toEqual([
      { label: 'Brand', value: 'Urbanweave' },
      { label: 'Pack', value: '1kg' },
      { label: 'Colour', value: 'Blue' },
      { label: 'SKU', value: 'K-1' },
      { label: 'Material', value: 'Cotton' },
      { label: 'Warranty', value: '12' },
    ]);
    expect(variantProductName({ productName: ' ', name: ' Tee ' })).toBe('Tee');
  });
});
