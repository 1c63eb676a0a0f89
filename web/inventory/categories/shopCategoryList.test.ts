import { describe, expect, it } from 'vitest';
import { canAddCustomCategory, categoryOptionLabel, customCategoryAddedMessage, readShopCategoryList } from './shopCategoryList';

describe('shop category list', () => {
  it('reads the answer and drops entries without a key', () => {
    const list = readShopCategoryList({
      businessTypes: ['GROCERY', 4, ' '],
      categories: [
        { key: 'staples', subcategories: [{ key: 'rice' }, { label: 'no key' }] },
        { key: 'gifts', label: 'Gift hampers', isCustom: true, subcategories: 'none' },
        { label: 'no key' },
        null,
      ],
    });
    expect(list.businessTypes).toEqual(['GROCERY']);
    expect(list.categories).toEqual([
      { key: 'staples', label: 'Staples & Rice', subcategories: [{ key: 'rice', label: 'rice' }], isCustom: false },
      { key: 'gifts', label: 'Gift hampers', subcategories: [], isCustom: true },
    ]);
    expect(readShopCategoryList('down')).toEqual({ businessTypes: [], categories: [] });
  });

  it('marks custom categories and gates the add button on two characters', () => {
    expect(categoryOptionLabel({ label: 'Gift hampers', isCustom: true })).toBe('Gift hampers (custom)');
    expect(canAddCustomCategory(' a ')).toBe(false);
    expect(canAddCustomCategory(' ab ')).toBe(true);
    expect(customCategoryAddedMessage(' Gifts ')).toBe('Category "Gifts" added');
  });
});
