import { describe, expect, it, vi } from 'vitest';
import { inMenuChoice, menuCategoryChips, menuSubCategoryChips, readMenuCategories, readPickerProductPage, searchProductsOnline, usesMenuBilling } from '.';

/** A cloud with `total` products named "Rice <n>", paged by the cursor as the stand-in pages. */
function pagedCloud(total: number) {
  const urls: string[] = [];
  const fetchPage = vi.fn(async (url: string) => {
    urls.push(url);
    const query = new URL(url, 'https://x').searchParams;
    const limit = Number(query.get('limit'));
    const start = query.get('cursor') ? Number(query.get('cursor')!.slice(1)) + 1 : 0;
    const ids = Array.from({ length: Math.max(0, Math.min(limit, total - start)) }, (_, i) => start + i);
    const more = start + limit < total;
    return { items: ids.map((n) => ({ id: `p${n}`, name: `Rice ${n}`, variantCount: 2 })), hasMore: more, nextCursor: more ? `p${ids.at(-1)}` : null };
  });
  return { fetchPage, urls };
}

describe('the scan box’s search of a large catalogue', () => {
  it.each([
    [30, 1, 30],
    [250, 3, 250],
    [900, 5, 500],
  ])('%i products: %i pages of 100, %i hits', async (total, pages, hits) => {
    const cloud = pagedCloud(total);
    const found = await searchProductsOnline('  rice ', cloud.fetchPage);
    expect(found).toHaveLength(hits);
    expect(cloud.urls).toHaveLength(pages);
    expect(cloud.urls[0]).toBe('/api/v1/shop/picker/products?q=rice&limit=100');
    if (pages > 1) expect(cloud.urls[1]).toBe('/api/v1/shop/picker/products?q=rice&limit=100&cursor=p99');
  });

  it('asks nothing for blank text, lists a product met twice once, and stops on a cursor that does not move', async () => {
    const fetchPage = vi.fn(async () => ({ items: [{ id: 'a', name: 'Atta', variantCount: 3 }, { id: 'a', name: 'Atta' }, { name: 'no id' }], hasMore: true, nextCursor: 'a' }));
    expect(await searchProductsOnline('   ', fetchPage)).toEqual([]);
    expect(fetchPage).not.toHaveBeenCalled();
    expect(await searchProductsOnline('atta', fetchPage)).toEqual([{ id: 'a', name: 'Atta', variantCount: 3 }]);
    expect(fetchPage).toHaveBeenCalledTimes(2);
  });

  it('reads a page leniently', () => {
    expect(readPickerProductPage(null)).toEqual({ items: [], nextCursor: null });
    expect(readPickerProductPage({ items: [{ id: 'x', name: 7, variantCount: 'two' }], hasMore: false, nextCursor: 'x' })).toEqual({
      items: [{ id: 'x', name: '', variantCount: 0 }],
      nextCursor: null,
    });
  });
});

describe('menu billing chips', () => {
  const categories = readMenuCategories({
    categories: [
      { key: 'mains', label: 'Mains', subcategories: [{ key: 'veg', label: 'Veg' }, { key: 'nonveg', label: 'Non-veg' }] },
      { key: 'raw', label: 'Raw material', subcategories: [] },
      { key: 'Packaging', label: 'Packaging' },
      { key: 'drinks', subcategories: [{ label: 'no key' }] },
      { label: 'no key' },
    ],
  });

  it('shows "All" and the categories sold from the menu, and a category’s own chips', () => {
    expect(menuCategoryChips(categories).map((c) => c.label)).toEqual(['All', 'Mains', 'drinks']);
    expect(menuSubCategoryChips(categories, 'mains')).toEqual([
      { key: null, label: 'All Mains' },
      { key: 'veg', label: 'Veg' },
      { key: 'nonveg', label: 'Non-veg' },
    ]);
    expect(menuSubCategoryChips(categories, 'drinks')).toEqual([{ key: null, label: 'All drinks' }]);
    expect(menuSubCategoryChips(categories, null)).toEqual([]);
  });

  it.each([
    [{ category: null, sub: null }, { categoryKey: 'drinks' }, true],
    [{ category: 'mains', sub: null }, { categoryKey: 'mains', subCategoryKey: 'veg' }, true],
    [{ category: 'mains', sub: 'veg' }, { categoryKey: 'mains', subCategoryKey: 'veg' }, true],
    [{ category: 'mains', sub: 'veg' }, { categoryKey: 'mains', subCategoryKey: 'nonveg' }, false],
    [{ category: 'mains', sub: null }, { categoryKey: 'drinks' }, false],
    [{ category: 'mains', sub: null }, undefined, false],
  ])('choice %j keeps %j: %s', (choice, product, kept) => expect(inMenuChoice(product, choice)).toBe(kept));

  it.each([
    [['RESTAURANT'], true, true],
    [['RESTAURANT'], false, false],
    [['RESTAURANT', 'SERVICES'], true, false],
    [['GROCERY'], true, false],
  ])('%j with inventory %s: %s', (sectors, inventoryOn, menu) => expect(usesMenuBilling(sectors, inventoryOn)).toBe(menu));
});
