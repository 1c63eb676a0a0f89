import { describe, expect, it } from 'vitest';
import { applyResolution, linkCandidates, resolvesWithoutAsking, type LinkableVariant } from './linkOrCreate';
import type { PurchaseRequestLine } from './shopPurchase';

const variants: LinkableVariant[] = [
  { id: 'v1', productId: 'p-kaju', label: 'Kaju 250g' },
  { id: 'v2', productId: 'p-kaju', label: 'Kaju 500g' },
  { id: 'v3', productId: 'p-badam', label: 'Badam 250g' },
  { id: 'v4', productId: null, label: 'Kaju' },
];
const kaju = [{ productId: 'p-kaju', name: 'Kaju', variantSummary: ['250g — ₹300'] }];
const line: PurchaseRequestLine = {
  inventoryItemId: null, productName: 'Kaju 1kg', quantity: 2, rateRupees: 900, sellRupees: null, gstRatePercent: 5,
  hsnSac: '0801', costCodeLetter: null, size: null, taxInclusive: false, resolveAction: 'create_product', productId: null,
};

describe('link or create inventory', () => {
  it.each([
    ['K', kaju, true],
    ['Kaju 1kg', [], true],
    ['Kaju 1kg', kaju, false],
  ] as const)('asks about "%s" only with similar products and a name of two letters or more', (name, similar, silent) => {
    expect(resolvesWithoutAsking(name, similar)).toBe(silent);
  });

  it('offers the similar products\' variants, else variants by name', () => {
    expect(linkCandidates('Kaju 1kg', kaju, variants).map((v) => v.id)).toEqual(['v1', 'v2']);
    expect(linkCandidates('kaju 250g', [{ productId: '', name: 'Kaju', variantSummary: [] }], variants).map((v) => v.id)).toEqual(['v1', 'v4']);
  });

  it('sends each choice as the request line the cloud posts', () => {
    expect(applyResolution(line, { resolveAction: 'link_existing', inventoryItemId: 'v2', productName: 'Kaju 500g' })).toMatchObject({
      resolveAction: 'link_existing', inventoryItemId: 'v2', productName: 'Kaju 500g', productId: null,
    });
    expect(applyResolution(line, { resolveAction: 'add_variant', productId: 'p-kaju', size: '1kg', sellRupees: 1100 })).toMatchObject({
      resolveAction: 'add_variant', inventoryItemId: null, productId: 'p-kaju', size: '1kg', sellRupees: 1100,
    });
    expect(applyResolution(line, { resolveAction: 'create_product', size: null, sellRupees: null })).toMatchObject({ resolveAction: 'create_product', productId: null, size: null });
  });
});
