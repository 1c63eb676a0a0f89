import { describe, expect, it } from 'vitest';
import type { StockCheckItem } from '@/inventory';
import {
  buildManualLine,
  cartSaleLinesTotalQty,
  cartStockProblem,
  changeLineQty,
  formatCartTotalQtyLabel,
  isBillLinkedExchangeLine,
  isGoodwillExchangeLine,
  mergeCarts,
  mergeLineIntoCart,
  negativeStockWarning,
  newLineId,
  nextManualLineName,
  replaceExchangeLine,
  saleLineDisplayName,
  stockProblemForNewLine,
  type CartLine,
} from '.';

let counter = 0;
const ids = () => `id-${(counter += 1)}`;
const line = (over: Partial<CartLine>): CartLine => ({ id: 'x', name: 'Toor Dal', qty: 1, priceRupees: 165, ...over });

describe('merging lines into the cart', () => {
  const base = [line({ id: 'a', inventoryItemId: 'dal', staffId: null })];
  it.each([
    ['the same item, price and staff (missing staff is "")', line({ inventoryItemId: 'dal', staffId: '' }), [2]],
    ['the same item at another price', line({ inventoryItemId: 'dal', priceRupees: 150 }), [1, 1]],
    ['the same item credited to another staff member', line({ inventoryItemId: 'dal', staffId: 'meena' }), [1, 1]],
    ['another item of the same name', line({ inventoryItemId: 'dal-2' }), [1, 1]],
    ['a manual line of the same name', line({}), [1, 1]],
  ])('%s', (_, incoming, qtys) => {
    expect(mergeLineIntoCart(base, incoming, ids).map((l) => l.qty)).toEqual(qtys);
  });

  it('merges manual lines by name, price and staff', () => {
    const cart = mergeLineIntoCart([line({ id: 'm', name: 'Carry bag', priceRupees: 5 })], line({ name: 'Carry bag', priceRupees: 5, qty: 2 }));
    expect(cart).toEqual([expect.objectContaining({ id: 'm', qty: 3 })]);
  });

  it('appends exchange-in lines after the sale lines, never merged', () => {
    const returned = line({ inventoryItemId: 'dal', lineRole: 'EXCHANGE_IN', qty: -1 });
    let cart = mergeLineIntoCart(base, returned, ids);
    cart = mergeLineIntoCart(cart, returned, ids);
    cart = mergeLineIntoCart(cart, line({ inventoryItemId: 'oil', name: 'Mustard Oil' }), ids);
    expect(cart.map((l) => [l.name, l.lineRole ?? null])).toEqual([
      ['Toor Dal', null],
      ['Mustard Oil', null],
      ['Toor Dal', 'EXCHANGE_IN'],
      ['Toor Dal', 'EXCHANGE_IN'],
    ]);
    expect(cartSaleLinesTotalQty(cart)).toBe(2);
  });

  it('gives merged-in lines new ids', () => {
    const cart = mergeCarts([], [line({ id: 'held-1', inventoryItemId: 'dal' }), line({ id: 'held-2', inventoryItemId: 'oil' })], ids);
    expect(cart.map((l) => l.id)).not.toContain('held-1');
    expect(cart).toHaveLength(2);
  });

  it('adds quantities without float dust', () => {
    let cart = [line({ id: 's', inventoryItemId: 'sugar', qty: 0.1, unit: 'kg' })];
    cart = mergeLineIntoCart(cart, line({ inventoryItemId: 'sugar', qty: 0.2 }));
    expect(cart[0]!.qty).toBe(0.3);
  });
});

describe('line kinds and labels', () => {
  it.each([
    [{ lineRole: 'EXCHANGE_IN', goodwillExchange: true }, true, false],
    [{ lineRole: 'EXCHANGE_IN' }, false, true],
    [{ goodwillExchange: true }, false, false],
  ])('%o', (fields, goodwill, linked) => {
    expect([isGoodwillExchangeLine(fields), isBillLinkedExchangeLine(fields)]).toEqual([goodwill, linked]);
  });

  it.each([
    [0, '0 items'],
    [-2, '0 items'],
    [1, '1 item'],
    [2, '2 items'],
    [1.5, '1.5 items'],
  ])('%s → %s', (n, text) => expect(formatCartTotalQtyLabel(n)).toBe(text));

  it('names the variant beside the product', () => {
    expect(saleLineDisplayName(line({ name: 'Kesar Gold Chakki Atta', size: '5 kg', variantLabel: '5 kg' }))).toBe('Kesar Gold Chakki Atta (5 kg)');
    expect(saleLineDisplayName(line({ name: 'Atta 5 kg', size: '5 kg' }))).toBe('Atta 5 kg');
  });

  it('makes ids of the time and six base-36 characters', () => {
    expect(newLineId(1700000000000, () => 0.5)).toBe('1700000000000-iiiiii');
    expect(newLineId()).toMatch(/^\d+-[0-9a-z]{6}$/);
  });
});

describe('stock at the counter', () => {
  const inventory: StockCheckItem[] = [
    { id: 'saffron', name: 'Kashmiri Saffron', quantity: 2, unit: 'pcs' },
    { id: 'sugar', name: 'Loose Sugar', quantity: 1.5, unit: 'kg' },
    { id: 'delivery', name: 'Home Delivery', quantity: 9999 },
    { id: 'empty', name: 'Paneer', quantity: 0 },
  ];
  const inCart = [line({ id: 'l1', name: 'Kashmiri Saffron', inventoryItemId: 'saffron', qty: 2 })];
  it.each([
    ['the second unit of the same item', 'saffron', 2, null, []],
    ['too much of a loose item', 'sugar', 2, 'Only 1.5 kg left for Loose Sugar', []],
    ['an item with nothing left', 'empty', 1, 'No stock left for Paneer', []],
    ['unlimited stock', 'delivery', 50_000, null, []],
    ['an item no longer stocked', 'gone', 1, 'Item is no longer in inventory', []],
  ])('%s', (_, id, qty, message, cart) => {
    expect(cartStockProblem(cart, id, qty, inventory)).toBe(message);
  });

  it('refuses a third scan of an item with 2 in stock, 2 already in the cart', () => {
    const scan = line({ name: 'Kashmiri Saffron', inventoryItemId: 'saffron', unit: 'pcs' });
    expect(stockProblemForNewLine([], scan, inventory)).toBeNull();
    expect(stockProblemForNewLine(inCart, scan, inventory)).toBe('Only 2 pcs left for Kashmiri Saffron');
    // Credited to someone else: a second line, but the shelf is still empty for it.
    expect(stockProblemForNewLine(inCart, { ...scan, staffId: 'meena' }, inventory)).toBe('No stock left for Kashmiri Saffron');
  });

  it('names a vanished item by its line', () => {
    expect(cartStockProblem([], { id: 'gone', name: 'Old Soap' }, 1, inventory)).toBe('Old Soap is no longer in inventory');
  });

  it('lets everything through with negative stock allowed, and warns when a shelf is empty', () => {
    expect(cartStockProblem(inCart, 'saffron', 5, inventory, { allowNegativeStock: true })).toBeNull();
    const cart = [line({ inventoryItemId: 'empty' })];
    expect(negativeStockWarning(cart, inventory, true)).toBe('Stock may go below zero on this bill.');
    expect(negativeStockWarning(cart, inventory, false)).toBeNull();
    expect(negativeStockWarning([line({ inventoryItemId: 'delivery' })], inventory, true)).toBeNull();
  });

  it('steps quantities: rounds, removes at 0, checks stock without the line itself', () => {
    expect(changeLineQty(inCart, 'l1', 1, inventory)).toEqual({ ok: false, message: 'Only 2 pcs left for Kashmiri Saffron' });
    expect(changeLineQty(inCart, 'l1', -1, inventory)).toMatchObject({ ok: true, cart: [{ qty: 1 }] });
    expect(changeLineQty(inCart, 'l1', -2, inventory)).toEqual({ ok: true, cart: [] });
    const sugar = [line({ id: 's', inventoryItemId: 'sugar', qty: 1.2345 })];
    expect(changeLineQty(sugar, 's', 0.1, inventory)).toMatchObject({ ok: true, cart: [{ qty: 1.335 }] });
  });
});

describe('the manual row', () => {
  const cart = [line({ id: 'a', name: '1' }), line({ id: 'b', name: '3' }), line({ id: 'c', name: '7', inventoryItemId: 'x' })];
  const manual = { name: '', qtyText: '1', rateText: '20', cart, allowBlankManualItemName: true, makeId: ids };
  it('numbers an unnamed line after the largest manual number', () => {
    expect(nextManualLineName([])).toBe('1');
    expect(buildManualLine(manual)).toMatchObject({ ok: true, line: { name: '4', qty: 1, priceRupees: 20 } });
  });
  it.each([
    [{ rateText: 'abc' }, 'Enter a valid price'],
    [{ rateText: '-1' }, 'Enter a valid price'],
    [{ qtyText: '0' }, 'Enter a valid quantity'],
    [{ qtyText: '' }, 'Enter a valid quantity'],
    [{ allowBlankManualItemName: false }, 'Item name is required (or turn on blank item names in invoice settings)'],
    [{ item: { id: 'dal', name: 'Toor Dal' } }, 'Item name is required (or turn on blank item names in invoice settings)'],
  ])('refuses %o', (over, message) => {
    expect(buildManualLine({ ...manual, ...over })).toEqual({ ok: false, message });
  });
  it('copies a picked item and checks its stock', () => {
    const inventory = [{ id: 'saffron', name: 'Kashmiri Saffron', quantity: 2 }];
    const item = { id: 'saffron', name: 'Kashmiri Saffron', barcode: '8906104500304', unit: 'pcs' };
    expect(buildManualLine({ ...manual, name: 'Saffron', qtyText: '3', item, inventory })).toEqual({
      ok: false,
      message: 'Only 2 pcs left for Kashmiri Saffron',
    });
    expect(buildManualLine({ ...manual, name: 'Saffron', qtyText: '2', item, inventory })).toMatchObject({
      ok: true,
      line: { inventoryItemId: 'saffron', barcode: '8906104500304', qty: 2 },
    });
  });
});

describe('returned lines in the cart', () => {
  const source = { shopSaleId: 'sale-1', lineKey: 'k1', billNumber: 'R-1', inventoryItemId: 'kurta', returnableQty: 3 };
  const back = (over: Partial<CartLine>): CartLine =>
    line({ name: 'Kurta', priceRupees: 450, listPriceRupees: 500, lineRole: 'EXCHANGE_IN', inventoryItemId: 'kurta', exchangeSource: source, ...over });
  const sale = line({ id: 's1', name: 'Shirt', inventoryItemId: 'shirt', qty: 1 });

  it.each([
    ['+ within what is returnable', [back({ id: 'b', qty: 2 })], 1, { ok: true }],
    ['+ past what is returnable', [back({ id: 'b', qty: 3 })], 1, { ok: false, message: 'Only 3 of Kurta can still be returned on this bill.' }],
    [
      'another line of the same original line takes its share',
      [back({ id: 'b', qty: 1 }), back({ id: 'c', qty: 2 })],
      1,
      { ok: false, message: 'Only 1 of Kurta can still be returned on this bill.' },
    ],
    ['− is never refused', [back({ id: 'b', qty: 3 })], -1, { ok: true }],
    ['a goodwill line has no bill to cap it', [back({ id: 'b', qty: 3, goodwillExchange: true })], 1, { ok: true }],
    ['a line found before the cap was known', [back({ id: 'b', qty: 3, exchangeSource: { ...source, returnableQty: null } })], 1, { ok: true }],
  ])('steps a returned line: %s', (_, cart, change, expected) => {
    expect(changeLineQty([sale, ...cart], 'b', change, [])).toMatchObject(expected);
  });

  it.each([
    ['a credit within the MRP', { priceRupees: 500 }, null],
    ['a credit above the MRP', { priceRupees: 500.01 }, 'Exchange credit cannot exceed MRP on this line'],
    ['more back than is returnable', { qty: 4 }, 'Only 3 of Kurta can still be returned on this bill.'],
  ])('takes an edited returned line: %s', (_, edit, refusal) => {
    const cart = [sale, back({ id: 'b', qty: 1 })];
    const result = replaceExchangeLine(cart, { ...cart[1]!, ...edit });
    if (refusal === null) expect(result).toMatchObject({ ok: true, cart: [sale, { id: 'b', ...edit }] });
    else expect(result).toEqual({ ok: false, message: refusal });
  });
});
