import { describe, expect, it } from 'vitest';
import {
  BUSINESS_TYPE_CONFIG,
  BUSINESS_TYPES,
  getBusinessTypeConfig,
  isShopVertical,
  isWholesaleVertical,
} from './businessTypes';

describe('business types', () => {
  it('keys every entry by its own id', () => {
    for (const type of BUSINESS_TYPES) expect(BUSINESS_TYPE_CONFIG[type].id).toBe(type);
  });

  it.each([
    ['SHOPKEEPER', 'Retail Store Management'],
    ['WHOLESALE', 'Wholesale / Manufacturing'],
    [null, 'Contractor'],
    ['RETAIL', 'Contractor'],
    ['toString', 'Contractor'],
  ])('%s reads as %s', (type, label) => {
    expect(getBusinessTypeConfig(type).label).toBe(label);
  });

  it.each([
    ['SHOPKEEPER', true, false],
    ['SERVICE', true, false],
    ['WHOLESALE', false, true],
    ['CONTRACTOR', false, false],
    [null, false, false],
  ])('%s: shop %s, wholesale %s', (type, shop, wholesale) => {
    expect(isShopVertical(type)).toBe(shop);
    expect(isWholesaleVertical(type)).toBe(wholesale);
  });
});
