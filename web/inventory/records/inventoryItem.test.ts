import { describe, expect, it } from 'vitest';
import { readInventoryItem, readInventoryItems, toStoredInventoryItem } from './inventoryItem';

const row = {
  id: 'itm-1',
  productId: 'prd-1',
  product: { id: 'prd-1', name: 'Kurta', itemKind: 'PRODUCT', discountKind: 'PERCENT', discountValue: 10, gstRatePercent: 5 },
  name: 'Kurta',
  displayName: 'Kurta — M',
  size: 'M',
  barcode: '8901234',
  barcodeAliases: ['OLD-1', '', 3],
  unit: 'pcs',
  quantity: 4,
  reorderLevel: 5,
  sellPaise: '125000',
  costPaise: '80000',
  costCodeLetter: 'ab',
  sectorMeta: { category: 'ethnic' },
  attributes: { material: 'Cotton', packPcs: 6, bad: { x: 1 } },
  discountKind: null,
  discountValue: null,
  gstRatePercent: null,
  hsnSac: '6109',
  createdAt: '2025-04-01T10:00:00.000Z',
};

describe('readInventoryItem', () => {
  it('reads a cloud row with exact paise and the product defaults', () => {
    const item = readInventoryItem(row);
    expect(item).toMatchObject({ id: 'itm-1', sellPaise: 125000n, costPaise: 80000n, costCodeLetter: 'AB', quantity: 4 });
    expect(item?.product).toMatchObject({ name: 'Kurta', discountKind: 'PERCENT', discountValue: 10, gstRatePercent: 5 });
    expect(item?.barcodeAliases).toEqual(['OLD-1']);
    expect(item?.attributes).toEqual({ material: 'Cotton', packPcs: '6' });
    expect(item).toMatchObject({ isUnlimited: false, isLowStock: true });
  });

  it('drops rows without an id', () => {
    for (const junk of [null, 'itm-1', [], { name: 'x' }, { id: '  ' }]) expect(readInventoryItem(junk)).toBeNull();
    expect(readInventoryItems([row, { name: 'no id' }, 7]).map((i) => i.id)).toEqual(['itm-1']);
    expect(readInventoryItems('down')).toEqual([]);
  });

  it.each([
    [{ sellPaise: 'abc' }, { sellPaise: null }],
    [{ sellPaise: 125000 }, { sellPaise: 125000n }],
    [{ sellPaise: 12.5 }, { sellPaise: null }],
    [{ quantity: '12' }, { quantity: 12 }],
    [{ quantity: 'lots' }, { quantity: 0 }],
    [{ quantity: 9999 }, { isUnlimited: true, isLowStock: false }],
    [{ reorderLevel: 0 }, { isLowStock: false }],
    // The verdict follows the row's own figures, not a flag an answer made at another stock.
    [{ quantity: 7, reorderLevel: 5, isLowStock: true }, { isLowStock: false }],
    [{ quantity: 5, reorderLevel: 5, isLowStock: false }, { isLowStock: true }],
    [{ unit: ' ' }, { unit: 'pcs' }],
    [{ hsnSac: '61-09' }, { hsnSac: null }],
    [{ hsnSac: 6109 }, { hsnSac: '6109' }],
    [{ costCodeLetter: 'ABCDE' }, { costCodeLetter: null }],
    [{ gstRatePercent: 'eighteen', discountKind: 'BOGO' }, { gstRatePercent: null, discountKind: null }],
    [{ sectorMeta: ['x'] }, { sectorMeta: null }],
  ])('an older or damaged field %o reads as %o', (change, expected) => {
    expect(readInventoryItem({ ...row, ...change })).toMatchObject(expected);
  });

  it('keeps the device store marks and writes paise back as text', () => {
    const item = readInventoryItem({ ...row, stockVersion: 3, _pendingSync: true, branchId: 'br-1' });
    expect(item).toMatchObject({ stockVersion: 3, _pendingSync: true, branchId: 'br-1' });
    const stored = toStoredInventoryItem(item!);
    expect(stored).toMatchObject({ sellPaise: '125000', costPaise: '80000' });
    expect(readInventoryItem(JSON.parse(JSON.stringify(stored)))).toEqual(item);
  });

  it('uses the unit the caller gives for rows without one', () => {
    expect(readInventoryItem({ id: 'x' }, { defaultUnit: 'pc' })?.unit).toBe('pc');
  });
});
