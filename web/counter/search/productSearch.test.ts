import { describe, expect, it } from 'vitest';
import { readInventoryItems } from '@/inventory/records';
import { filterInventoryByProduct, filterProductHits, formatVariantCount, groupInventoryProducts, searchesLocally } from '.';

const items = readInventoryItems([
  { id: 'a1', productId: 'atta', product: { id: 'atta', name: 'Kesar Gold Chakki Atta' }, name: 'Kesar Gold Chakki Atta', size: '1 kg' },
  { id: 'a5', productId: 'atta', product: { id: 'atta', name: 'Kesar Gold Chakki Atta' }, name: 'Kesar Gold Chakki Atta', size: '5 kg' },
  { id: 'bag', name: 'Carry Bag' },
  { id: 'dal', product: { id: 'dal', name: 'Toor Dal' }, name: 'Toor Dal' },
]);

describe('product search in the scan box', () => {
  const products = groupInventoryProducts(items);
  it('groups by product, else by name, sorted by name', () => {
    expect(products).toEqual([
      { id: 'name:carry bag', name: 'Carry Bag', variantCount: 1 },
      { id: 'atta', name: 'Kesar Gold Chakki Atta', variantCount: 2 },
      { id: 'dal', name: 'Toor Dal', variantCount: 1 },
    ]);
    expect(filterInventoryByProduct(items, 'atta').map((i) => i.id)).toEqual(['a1', 'a5']);
  });

  it.each([
    ['atta', ['atta']],
    ['GOLD kesar', ['atta']],
    ['a', ['name:carry bag', 'atta', 'dal'].slice(0, 2)],
    ['  ', []],
    ['rice', []],
  ])('%j', (text, ids) => expect(filterProductHits(products, text, 2).map((p) => p.id)).toEqual(ids));

  it.each([
    ['atta', false, true],
    ['8906', false, false],
    ['AB12345678', true, false],
    ['dal 1', false, true],
  ])('searches locally for %j: %s', (text, barcodeLike, expected) => expect(searchesLocally(text, barcodeLike)).toBe(expected));

  it('counts variants', () => {
    expect([formatVariantCount(1), formatVariantCount(3)]).toEqual(['1 variant', '3 variants']);
  });
});
