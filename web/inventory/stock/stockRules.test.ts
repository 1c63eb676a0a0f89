import { describe, expect, it } from 'vitest';
import {
  availableQtyForInventoryLine,
  formatStockDisplay,
  isInfiniteStock,
  isLowStockLevel,
  mergeStockCheckItems,
  validateCartStock,
  type StockCheckItem,
  type StockCheckLine,
  type StockCheckOptions,
} from './stockRules';

const shirt = (quantity: number): StockCheckItem => ({ id: 'shirt', name: 'Blue shirt', quantity, unit: 'pcs' });

describe('validateCartStock', () => {
  const twoShirtLines: StockCheckLine[] = [
    { id: 'a', inventoryItemId: 'shirt', qty: 3, name: 'Shirt' },
    { id: 'b', inventoryItemId: 'shirt', qty: 4, name: 'Shirt' },
  ];
  const cases: { name: string; lines: StockCheckLine[]; inventory: StockCheckItem[]; options?: StockCheckOptions; expected: unknown }[] = [
    { name: 'lines of one item are summed', lines: twoShirtLines, inventory: [shirt(6)], expected: { ok: false, message: 'Only 6 pcs left for Blue shirt' } },
    { name: 'nothing on the shelf', lines: twoShirtLines, inventory: [shirt(0)], expected: { ok: false, message: 'No stock left for Blue shirt' } },
    { name: 'exactly the stock passes', lines: twoShirtLines, inventory: [shirt(7)], expected: { ok: true } },
    { name: 'unlimited stock takes anything', lines: [{ inventoryItemId: 'shirt', qty: 50000 }], inventory: [shirt(9999)], expected: { ok: true } },
    {
      name: 'fractional quantities are summed exactly',
      lines: [0.1, 0.2, 0.7].map((qty) => ({ inventoryItemId: 'rice', qty })),
      inventory: [{ id: 'rice', name: 'Rice', quantity: 1, unit: 'kg' }],
      expected: { ok: true },
    },
    {
      name: 'a deleted item fails with the line name',
      lines: [{ inventoryItemId: 'gone', qty: 1, name: 'Old cap' }],
      inventory: [shirt(5)],
      expected: { ok: false, message: 'Old cap is no longer in inventory' },
    },
    {
      name: 'a deleted item without a name',
      lines: [{ inventoryItemId: 'gone', qty: 1, name: ' ' }],
      inventory: [],
      expected: { ok: false, message: 'Item is no longer in inventory' },
    },
    { name: 'a deleted item passes when unknown items are ignored', lines: [{ inventoryItemId: 'gone', qty: 1 }], inventory: [], options: { ignoreUnknown: true }, expected: { ok: true } },
    { name: 'negative stock allowed passes everything', lines: twoShirtLines, inventory: [], options: { allowNegative: true }, expected: { ok: true } },
    { name: 'lines without an item are not checked', lines: [{ qty: 100, name: 'Custom item' }], inventory: [], expected: { ok: true } },
    {
      name: 'the first item in line order fails first, with its unit',
      lines: [
        { inventoryItemId: 'oil', qty: 3 },
        { inventoryItemId: 'shirt', qty: 9 },
      ],
      inventory: [shirt(1), { id: 'oil', name: 'Oil', quantity: 2, unit: 'L' }],
      expected: { ok: false, message: 'Only 2 L left for Oil' },
    },
  ];
  it.each(cases)('$name', ({ lines, inventory, options, expected }) => {
    expect(validateCartStock(lines, inventory, options)).toEqual(expected);
  });
});

describe('availableQtyForInventoryLine', () => {
  const lines: StockCheckLine[] = [
    { id: 'editing', inventoryItemId: 'shirt', qty: 2 },
    { id: 'other', inventoryItemId: 'shirt', qty: 7 },
  ];
  it.each([
    ['does not count the line being edited, never below 0', shirt(5), 'editing', 0],
    ['counts every line without an edited one', shirt(20), null, 11],
    ['counts the other lines only', shirt(10), 'editing', 3],
    ['is infinite for unlimited stock', shirt(10000), 'editing', 'infinite'],
  ] as const)('%s', (_name, item, editing, expected) => {
    expect(availableQtyForInventoryLine('shirt', lines, [item], editing)).toBe(expected);
  });

  it('is unknown for an item outside the list', () => {
    expect(availableQtyForInventoryLine('cap', lines, [shirt(5)])).toBe('unknown');
  });
});

describe('stock texts and merging', () => {
  it('shows unlimited stock as ∞ and defaults the unit', () => {
    expect(isInfiniteStock(10000)).toBe(true);
    expect(isInfiniteStock(9998)).toBe(false);
    expect(formatStockDisplay(9999, 'pcs')).toBe('∞');
    expect(formatStockDisplay(12, null)).toBe('12 pcs');
    expect(formatStockDisplay(3, 'kg')).toBe('3 kg');
  });

  it('keeps the first place of an id and the latest entry', () => {
    const merged = mergeStockCheckItems(
      [{ id: 'a', quantity: 1 }, { id: 'b', quantity: 2 }, { id: '', quantity: 9 }],
      null,
      [{ id: 'a', quantity: 5 }, null, { id: 'c', quantity: 3 }],
    );
    expect(merged).toEqual([
      { id: 'a', quantity: 5 },
      { id: 'b', quantity: 2 },
      { id: 'c', quantity: 3 },
    ]);
  });
});

describe('isLowStockLevel', () => {
  it.each([
    [5, 5, true],
    [7, 5, false],
    [0, 0, false],
    [0, null, false],
    [3, 5, true],
    [9999, 10000, false],
    [Number.NaN, 5, false],
  ])('%s against a reorder level of %s is %s', (quantity, level, low) => {
    expect(isLowStockLevel(quantity, level)).toBe(low);
  });
});
