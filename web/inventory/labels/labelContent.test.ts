// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import {
  BARCODE_LABEL_SETTINGS_STORAGE_KEY,
  buildBarcodeLabelData,
  clampLabelCopies,
  labelPriceText,
  parseShopBarcodeLabelSettings,
  resolveEffectiveBarcodeLabelSettings,
} from './labelContent';

const branding = { shopName: 'Sharma Stores', brandName: 'Sharma Stores', logoUrl: null };

afterEach(() => localStorage.clear());

describe('label content', () => {
  it.each([
    [125000n, 'Rate', 'Rate Rs.1,250/-'],
    [125050n, 'Rate', 'Rate Rs.1250.50/-'],
    [12500000n, 'Rate', 'Rate Rs.1,25,000/-'],
    [125000n, 'MRP', 'MRP Rs.1,250/-'],
    ['1,25,000', 'Rate', 'Rate Rs.1,250/-'],
    [0n, 'Rate', null],
    [null, 'Rate', null],
  ] as const)('price %s as %s', (paise, word, text) => {
    expect(labelPriceText(paise, word)).toBe(text);
  });

  it.each([
    [0, 1], [900, 500], [2.6, 3], [-5, 1], [NaN, 1], ['abc', 1], ['12', 12], [undefined, 1],
  ])('copies %s → %i', (value, copies) => {
    expect(clampLabelCopies(value)).toBe(copies);
  });

  it('carries an MRP line only in rate mode with cost above price', () => {
    const item = { name: 'Tee', barcode: '890123', sellPaise: 10000n, costPaise: 12000n, unit: '' };
    const rate = buildBarcodeLabelData(item, branding, { size: 'small', orgSettings: {} });
    expect(rate.mrpLabel).toBe('₹120');
    expect(rate.priceLabel).toBe('Rate Rs.100/-');
    expect(rate.unit).toBe('pcs');
    const mrp = buildBarcodeLabelData(item, branding, { size: 'small', orgSettings: { shop: { productPriceLabelMode: 'mrp' } } });
    expect(mrp.mrpLabel).toBeNull();
    expect(mrp.priceLabel).toBe('MRP Rs.100/-');
  });

  it('embeds the cost code only when the shop turned it on', () => {
    const item = { name: 'Tee', barcode: '890123', costCodeLetter: 'AB' };
    expect(buildBarcodeLabelData(item, branding, { size: 'full', orgSettings: {} })).toMatchObject({ barcode: '890123', costCodeLetter: null });
    expect(buildBarcodeLabelData(item, branding, { size: 'full', orgSettings: { shop: { showCostCodeOnLabel: true } } })).toMatchObject({
      barcode: 'AB890123',
      costCodeLetter: 'AB',
    });
  });
});

describe('label settings', () => {
  it('a stored header mode counts even with no field switches', () => {
    expect(parseShopBarcodeLabelSettings({ fullHeaderMode: 'logo' })).toEqual({ full: { showLogo: true, showShopName: false } });
    expect(parseShopBarcodeLabelSettings({ fullHeaderMode: 'both' })).toBeUndefined();
    expect(parseShopBarcodeLabelSettings({ small: [], full: { showSku: true, junk: 1 } })).toEqual({ full: { showSku: true } });
    expect(parseShopBarcodeLabelSettings('x')).toBeUndefined();
  });

  it('unreadable device settings fall back to the shop', () => {
    localStorage.setItem(BARCODE_LABEL_SETTINGS_STORAGE_KEY, '{bad');
    const settings = resolveEffectiveBarcodeLabelSettings({ shop: { barcodeLabel: { fullHeaderMode: 'logo' } } });
    expect(settings.full.showLogo).toBe(true);
    expect(settings.full.showShopName).toBe(false);
    expect(settings.small.showShopName).toBe(true);
  });

  it('readable device settings win over the shop', () => {
    localStorage.setItem(BARCODE_LABEL_SETTINGS_STORAGE_KEY, JSON.stringify({ small: { showPrice: false }, full: {} }));
    const settings = resolveEffectiveBarcodeLabelSettings({ shop: { barcodeLabel: { small: { showSku: true } } } });
    expect(settings.small.showPrice).toBe(false);
    expect(settings.small.showSku).toBe(false);
  });
});
