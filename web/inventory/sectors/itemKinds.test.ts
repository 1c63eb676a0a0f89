import { describe, expect, it } from 'vitest';
import {
  addItemLabelForKind,
  catalogLabelForSectors,
  defaultItemKindForSectors,
  initialStockForItemKind,
  isNonStockItemKind,
  itemKindsOfferedForSectors,
  showsItemKindPicker,
} from './itemKinds';

describe('item kinds', () => {
  it.each([
    [['RESTAURANT'], 'MENU_ITEM', 'Menu', ['PRODUCT', 'MENU_ITEM'], true],
    [['SERVICES'], 'SERVICE', 'Services', ['PRODUCT', 'SERVICE'], true],
    [['RESTAURANT', 'SERVICES'], 'PRODUCT', 'Catalog', ['PRODUCT', 'SERVICE', 'MENU_ITEM'], true],
    [['GROCERY'], 'PRODUCT', 'Inventory', ['PRODUCT'], false],
    [[], 'PRODUCT', 'Inventory', ['PRODUCT'], false],
  ])('%j: new items are %s, the catalogue is %s, kinds %j, picker %s', (sectors, kind, label, offered, picker) => {
    expect(defaultItemKindForSectors(sectors)).toBe(kind);
    expect(catalogLabelForSectors(sectors)).toBe(label);
    expect(itemKindsOfferedForSectors(sectors)).toEqual(offered);
    expect(showsItemKindPicker(sectors)).toBe(picker);
  });

  it.each([
    ['PRODUCT', 'Add product', false],
    ['SERVICE', 'Add service', true],
    ['MENU_ITEM', 'Add menu item', true],
    ['junk', 'Add product', false],
  ])('%s: "%s", non-stock %s', (kind, label, nonStock) => {
    expect(addItemLabelForKind(kind)).toBe(label);
    expect(isNonStockItemKind(kind)).toBe(nonStock);
  });

  it('starts non-stock variants unlimited with no reorder level', () => {
    expect(initialStockForItemKind('SERVICE')).toEqual({ quantity: 9999, reorderLevel: 0 });
    expect(initialStockForItemKind('PRODUCT')).toBeNull();
  });
});
