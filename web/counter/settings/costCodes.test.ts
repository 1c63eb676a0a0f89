import { describe, expect, it } from 'vitest';
import { isCostCodeOnLabelEnabled, resolveCostCodeLetter, resolveProductPriceLabelMode } from './costCodes';

describe('resolveCostCodeLetter', () => {
  const tiers = { A: 100, B: 200 };

  it.each([
    [150, 'A'],
    [160, 'B'],
    [149.99, 'A'],
    [150.01, 'B'],
    [10, 'A'],
    [9000, 'B'],
    [0, undefined],
    [-5, undefined],
    [Number.NaN, undefined],
    ['150', undefined],
  ])('a cost of %s gives %s', (cost, letter) => {
    expect(resolveCostCodeLetter(cost, tiers)).toBe(letter);
  });

  it('gives nothing without tiers', () => {
    expect(resolveCostCodeLetter(150, {})).toBeUndefined();
    expect(resolveCostCodeLetter(150, null)).toBeUndefined();
  });

  it('lets the first of several tiers at the same distance win', () => {
    expect(resolveCostCodeLetter(150, { B: 200, A: 100 })).toBe('B');
  });
});

describe('label switches', () => {
  it.each([
    [{ shop: { showCostCodeOnLabel: true, productPriceLabelMode: 'mrp' } }, true, 'mrp'],
    [{ showCostCodeOnLabel: true, productPriceLabelMode: 'mrp' }, true, 'mrp'],
    [{ shop: { showCostCodeOnLabel: 'true', productPriceLabelMode: 'MRP' } }, false, 'rate'],
    [null, false, 'rate'],
  ])('%o: cost code %s, price label %s', (settings, costCode, mode) => {
    expect(isCostCodeOnLabelEnabled(settings)).toBe(costCode);
    expect(resolveProductPriceLabelMode(settings)).toBe(mode);
  });
});
