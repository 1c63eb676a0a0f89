import { describe, expect, it } from 'vitest';
import { readInventoryItem } from '../records/inventoryItem';
import { addVariantsRequest, EMPTY_ADD_VARIANTS, editVariantForm, editVariantRequest } from './maintenance';

describe('add variants', () => {
  it('sends a custom name on the size axis as a label and a standard size as a size', () => {
    const request = addVariantsRequest({ ...EMPTY_ADD_VARIANTS, names: 'dixy, XL', openingStock: '3' }, 'size');
    expect(request).toEqual({
      variants: [
        expect.objectContaining({ variantLabel: 'dixy', size: null, quantity: 3 }),
        expect.objectContaining({ size: 'XL', variantLabel: null, quantity: 3 }),
      ],
    });
    expect('variants' in request && 'reorderLevel' in (request.variants[0] ?? {})).toBe(false);
  });

  it('refuses an empty list of names', () => {
    expect(addVariantsRequest({ ...EMPTY_ADD_VARIANTS, names: ' ,\n ' }, 'size')).toEqual({ error: 'Enter at least one size' });
  });
});

describe('edit variant', () => {
  const item = readInventoryItem({ id: 'v1', name: 'Dal', barcode: '890', barcodeAliases: ['111', '222'], quantity: 4, sellPaise: '16550' });

  it('sends an empty list when every earlier barcode was removed, and the barcode without spaces', () => {
    if (!item) throw new Error('bad fixture');
    const form = { ...editVariantForm(item), barcodeAliases: [], barcode: ' 8901 2345 ' };
    const body = editVariantRequest('v1', form);
    expect(body).toMatchObject({ itemId: 'v1', barcodeAliases: [], barcode: '89012345', sellRupees: '165.50', quantity: 4 });
    expect(body).not.toHaveProperty('gstRatePercent');
  });

  it('starts a custom GST at 18 and sends it once the product default is turned off', () => {
    if (!item) throw new Error('bad fixture');
    const form = editVariantForm(item);
    expect(form.gstRatePercent).toBe(18);
    expect(editVariantRequest('v1', { ...form, useProductGst: false })).toMatchObject({ gstRatePercent: 18, useProductGst: false });
  });

  it('reads a row that carries a copy of the product rate as following the product', () => {
    const copied = readInventoryItem({ id: 'v2', name: 'Salt', gstRatePercent: 5, product: { id: 'p', name: 'Salt', gstRatePercent: 5 } });
    const own = readInventoryItem({ id: 'v3', name: 'Salt', gstRatePercent: 12, product: { id: 'p', name: 'Salt', gstRatePercent: 5 } });
    if (!copied || !own) throw new Error('bad fixture');
    expect([editVariantForm(copied).useProductGst, editVariantForm(own).useProductGst]).toEqual([true, false]);
  });
});
