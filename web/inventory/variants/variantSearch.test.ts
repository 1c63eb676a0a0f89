import { describe, expect, it } from 'vitest';
import { matchesVariantSearch, variantSearchHaystack } from './variantSearch';

describe('variant search', () => {
  const haystack = variantSearchHaystack({
    productName: 'Basmati Rice',
    size: '1kg',
    variantAxis: 'pack',
    barcode: '8901234',
    sectorMeta: { category: 'staples', subCategory: 'rice' },
    attributes: { batch: 'B-22' },
    sellPaise: '125000',
  });

  it.each([
    ['₹1,250', true],
    ['1250', true],
    ['1,250', true],
    ['1250.00', true],
    ['125000', true],
    ['basmati 1KG', true],
    ['staples', true],
    ['batch b-22', true],
    ['', true],
    ['   ', true],
    ['basmati sugar', false],
  ])('%j matches: %s', (query, found) => {
    expect(matchesVariantSearch(haystack, query)).toBe(found);
  });

  it('leaves an unreadable price out', () => {
    expect(variantSearchHaystack({ name: 'Tea', sellPaise: 'abc' })).toBe('tea');
    expect(variantSearchHaystack({ name: 'Tea', sellPaise: null })).toBe('tea');
  });
});
