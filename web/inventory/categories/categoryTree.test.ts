import { describe, expect, it } from 'vitest';
import { BUILT_IN_CATEGORIES } from './builtInCategories';
import {
  catalogCategoryLabel,
  catalogSubCategoryLabel,
  categoriesForSectors,
  inventoryCategoriesForSector,
  inventoryCategoryLabel,
  inventorySubcategoryLabel,
  parseInventoryCategory,
  parseInventorySubcategory,
} from './categoryTree';

describe('built-in category tree', () => {
  it('ends every subcategory list with General and Miscellaneous and closes every trade with Other', () => {
    for (const categories of Object.values(BUILT_IN_CATEGORIES)) {
      for (const category of categories) {
        expect(category.subcategories.slice(-2).map((s) => s.key)).toEqual(['general', 'misc']);
      }
      expect(categories.at(-1)).toMatchObject({ key: 'other', label: 'Other', subcategories: [{ key: 'general' }, { key: 'misc' }] });
    }
  });

  it('gives the audience list and labels unquoted keys from the key', () => {
    const tshirts = BUILT_IN_CATEGORIES.CLOTHING[0];
    expect(tshirts?.subcategories.map((s) => s.label)).toEqual(['Men', 'Women', 'Kids', 'Unisex', 'General', 'Miscellaneous']);
    expect(catalogSubCategoryLabel('otc', 'first-aid')).toBe('First aid');
    expect(catalogSubCategoryLabel('beverages', 'soft-drinks')).toBe('Soft drinks');
  });

  it('gives general retail its five categories for an empty list', () => {
    expect(categoriesForSectors([]).map((c) => c.key)).toEqual(['daily', 'home', 'personal', 'seasonal', 'other']);
  });

  it('keeps the first trade\'s category when two trades share a key', () => {
    const keys = categoriesForSectors(['CLOTHING', 'AUTOMOTIVE']).map((c) => c.key);
    expect(keys.filter((k) => k === 'accessories')).toHaveLength(1);
    expect(keys.filter((k) => k === 'other')).toHaveLength(1);
    const accessories = categoriesForSectors(['AUTOMOTIVE', 'CLOTHING']).find((c) => c.key === 'accessories');
    expect(accessories?.sector).toBe('AUTOMOTIVE');
  });

  it('lists the same tree with ids for one trade or several', () => {
    expect(inventoryCategoriesForSector('OTHER').map((c) => c.id)).toEqual(['products', 'services', 'other']);
    expect(inventoryCategoriesForSector([3, '', null])[0]).toMatchObject({ id: 'daily', label: 'Daily Needs' });
  });
});

describe('category labels', () => {
  it.each([
    ['tyres', 'Tyres & wheels'],
    ['accessories', 'Accessories'],
    ['men', 'Men'],
    ['personal-care', 'Personal Care'],
    ['kids', 'Kids Wear'],
    ['', null],
    [null, null],
    ['nothing-like-it', null],
  ])('catalogCategoryLabel(%j) is %j', (key, label) => {
    expect(catalogCategoryLabel(key)).toBe(label);
  });

  it.each([
    ['tyres', 'bike', 'Two-wheeler'],
    [null, 'rice', 'Rice'],
    ['main-course', 'rice', 'Rice & biryani'],
    ['tyres', 'nothing', null],
    ['tyres', '', null],
  ])('catalogSubCategoryLabel(%j, %j) is %j', (category, sub, label) => {
    expect(catalogSubCategoryLabel(category, sub)).toBe(label);
  });

  it.each([
    [['GROCERY'], '', 'Uncategorized'],
    [['GROCERY'], 'staples', 'Staples & Rice'],
    [['GROCERY'], 'tyres', 'Tyres & wheels'],
    [['GROCERY'], 'men', 'Men'],
    [['GROCERY'], 'my-own', 'my-own'],
  ])('inventoryCategoryLabel(%j, %j) is %s', (sectors, key, label) => {
    expect(inventoryCategoryLabel(sectors, key)).toBe(label);
  });

  it.each([
    [['GROCERY'], 'staples', '', ''],
    [['GROCERY'], 'staples', 'atta', 'Atta & Flour'],
    [['GROCERY'], 'men', 'general', 'General'],
    [['GROCERY'], 'home', 'cookware', 'Cookware'],
    [['GROCERY'], 'tyres', 'bike', 'Two-wheeler'],
    [['GROCERY'], 'my-own', 'my-sub', 'my-sub'],
  ])('inventorySubcategoryLabel(%j, %j, %j) is %j', (sectors, category, sub, label) => {
    expect(inventorySubcategoryLabel(sectors, category, sub)).toBe(label);
  });

  it('reads the category of an item from its sector fields', () => {
    expect(parseInventoryCategory({ category: ' staples ', subCategory: 'rice' })).toBe('staples');
    expect(parseInventorySubcategory({ category: 'staples', subCategory: 'rice' })).toBe('rice');
    for (const junk of [null, 'staples', [], { category: '  ' }, { category: 4 }]) expect(parseInventoryCategory(junk)).toBeNull();
  });
});
