import { describe, expect, it } from 'vitest';
import { readCatalogProduct, readCatalogProducts } from './catalogProduct';

describe('readCatalogProduct', () => {
  it('reads a product with its variants', () => {
    const product = readCatalogProduct({
      key: 'prd-1',
      id: 'prd-1',
      name: 'Kurta',
      itemKind: 'MENU_ITEM',
      hasVariants: true,
      variantAxis: 'size',
      gstRatePercent: 12,
      totalQuantity: 9,
      lowStockCount: 1,
      variants: [{ id: 'v1', quantity: 4 }, { id: 'v2', quantity: 5 }, { name: 'no id' }],
    });
    expect(product).toMatchObject({ key: 'prd-1', itemKind: 'MENU_ITEM', unit: 'pcs', totalQuantity: 9, isLegacy: false });
    expect(product?.variants.map((v) => v.id)).toEqual(['v1', 'v2']);
  });

  it('reads an imported stock row, which has a key but no product id', () => {
    const product = readCatalogProduct({ key: 'legacy:42', id: null, name: 'Old stock', isLegacy: true, itemKind: 'GIFT' });
    expect(product).toMatchObject({ key: 'legacy:42', id: null, isLegacy: true, itemKind: 'PRODUCT' });
  });

  it('works out the totals when the row leaves them out and drops rows without a key', () => {
    const product = readCatalogProduct({ id: 'p', variants: [{ id: 'a', quantity: 2, reorderLevel: 3 }, { id: 'b', quantity: 7 }] });
    expect(product).toMatchObject({ key: 'p', totalQuantity: 9, lowStockCount: 1 });
    expect(readCatalogProducts([{ name: 'x' }, null, { key: 'k' }]).map((p) => p.key)).toEqual(['k']);
  });

  it('counts its low variants from their stock, whatever count the answer carried', () => {
    const product = readCatalogProduct({ id: 'salt', lowStockCount: 1, variants: [{ id: 's', quantity: 7, reorderLevel: 5, isLowStock: true }] });
    expect(product).toMatchObject({ lowStockCount: 0 });
  });
});
