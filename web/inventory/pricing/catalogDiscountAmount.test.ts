import { describe, expect, it } from 'vitest';
import {
  catalogNetUnitRupees,
  computeCatalogDiscountRupees,
  effectiveCatalogDiscountPercent,
  getMaxCatalogDiscountPercent,
  percentDiscountFromMrpAndNet,
} from './catalogDiscountAmount';
import { describeCatalogDiscount, formatCatalogPercentValue, formatOffHint } from './catalogFormat';

describe('computeCatalogDiscountRupees', () => {
  it.each([
    ['PERCENT 150 is capped at the line', 2, 100, 'PERCENT', 150, 200],
    ['FIXED 80 per unit is capped at the line', 2, 50, 'FIXED', 80, 100],
    ['PERCENT rounds half up on the exact value', 1, 10.75, 'PERCENT', 18, 1.94],
    ['FIXED on a fractional quantity', 1.5, 40, 'FIXED', 5, 7.5],
    ['a percent on a line of three tenths', 3, 0.1, 'PERCENT', 50, 0.15],
    ['no kind', 2, 100, null, 10, 0],
    ['a zero quantity', 0, 100, 'PERCENT', 10, 0],
    ['a negative price', 1, -5, 'FIXED', 1, 0],
    ['an unreadable value', 1, 100, 'FIXED', 'ten', 0],
  ])('%s', (_name, qty, price, kind, value, expected) => {
    expect(computeCatalogDiscountRupees(qty, price, kind, value)).toBe(expected);
  });
});

describe('effectiveCatalogDiscountPercent', () => {
  it.each([
    [10, 15, 10],
    [10, 5, 5],
    [10, -3, 0],
    [10, undefined, 10],
    [10, Number.NaN, 10],
    [0, 5, 0],
  ])('catalogue %s, applied %s gives %s', (catalogue, applied, expected) => {
    expect(effectiveCatalogDiscountPercent(catalogue, applied)).toBe(expected);
  });
});

describe('net unit price and percentages', () => {
  it('takes one unit at the rounded price, never below zero', () => {
    expect(catalogNetUnitRupees(99.995, { discountKind: 'PERCENT', discountValue: 10 }, null)).toBe(90);
    expect(catalogNetUnitRupees(40, null, { discountKind: 'FIXED', discountValue: 50 })).toBe(0);
    expect(catalogNetUnitRupees(0, null, { discountKind: 'FIXED', discountValue: 5 })).toBe(0);
    expect(catalogNetUnitRupees('120', null, null)).toBe(120);
  });

  it.each([
    [500, 450, 10],
    [500, 600, 0],
    [500, -10, 100],
    [0, 10, 0],
    [300, 200, 33.33],
  ])('percentDiscountFromMrpAndNet(%s, %s) is %s', (mrp, net, expected) => {
    expect(percentDiscountFromMrpAndNet(mrp, net)).toBe(expected);
  });

  it('caps the percentage only for PERCENT', () => {
    expect(getMaxCatalogDiscountPercent('PERCENT', 150)).toBe(100);
    expect(getMaxCatalogDiscountPercent('PERCENT', 12.5)).toBe(12.5);
    expect(getMaxCatalogDiscountPercent('FIXED', 50)).toBeNull();
    expect(getMaxCatalogDiscountPercent('PERCENT', 0)).toBeNull();
  });
});

describe('catalogue texts', () => {
  it.each([
    [describeCatalogDiscount('PERCENT', 12.5), '12.5% off'],
    [describeCatalogDiscount('FIXED', 50), '₹50.00 off'],
    [describeCatalogDiscount('FIXED', 1.005), '₹1.01 off'],
    [describeCatalogDiscount('FIXED', 0), null],
    [describeCatalogDiscount(null, 10), null],
    [formatCatalogPercentValue(12.5), '12.5'],
    [formatCatalogPercentValue(10), '10'],
    [formatCatalogPercentValue(33.333), '33.33'],
    [formatCatalogPercentValue(140), '100'],
    [formatCatalogPercentValue(-4), '0'],
    [formatOffHint(0.004), null],
    [formatOffHint(0.005), 'off 0.01'],
    [formatOffHint(12), 'off 12'],
    [formatOffHint(12.5), 'off 12.50'],
    [formatOffHint(-3), null],
  ])('%s', (actual, expected) => {
    expect(actual).toBe(expected);
  });
});
