import { describe, expect, it } from 'vitest';
import { computeOfflineMembershipPreview, type MembershipPreviewItem, type MembershipPreviewLine } from './membershipPreview';
import type { CustomerEngagementSummary, MembershipRulesSnapshot } from './membershipTypes';

function member(rules: MembershipRulesSnapshot | null, status = 'ACTIVE'): CustomerEngagementSummary {
  return { membership: { status, rulesSnapshot: rules } };
}

const tenPercent: MembershipRulesSnapshot = {
  discountKind: 'PERCENT_DISCOUNT',
  discountPercentBasisPoints: 1000,
  benefitScope: 'ENTIRE_BILL',
};
const fixed100: MembershipRulesSnapshot = { discountKind: 'FIXED_DISCOUNT', discountValuePaise: '10000', benefitScope: 'ENTIRE_BILL' };
const line = (priceRupees: number, extra: Partial<MembershipPreviewLine> = {}): MembershipPreviewLine => ({ qty: 1, priceRupees, ...extra });

describe('computeOfflineMembershipPreview: amounts and spreading', () => {
  const cases: { name: string; rules: MembershipRulesSnapshot; lines: MembershipPreviewLine[]; total: number; shares: number[] }[] = [
    { name: 'ADD_ON 10 % over 333.33 and 666.67, the last line takes the remainder', rules: { ...tenPercent, discountStackMode: 'ADD_ON' }, lines: [line(333.33), line(666.67)], total: 100, shares: [33.33, 66.67] },
    { name: 'fixed 100 over three lines of 100', rules: fixed100, lines: [line(100), line(100), line(100)], total: 100, shares: [33.33, 33.33, 33.34] },
    { name: 'ADD_ON works on the net after other discounts', rules: tenPercent, lines: [line(1000, { lineTotalRupees: 850 })], total: 85, shares: [85] },
    { name: 'FLAT 20 % on a 1,000 line sold at 850', rules: { ...tenPercent, discountPercentBasisPoints: 2000, discountStackMode: 'FLAT' }, lines: [line(1000, { lineTotalRupees: 850 })], total: 200, shares: [200] },
    { name: 'FLAT 20 % on a 1,000 line sold at 150 is capped at the line', rules: { ...tenPercent, discountPercentBasisPoints: 2000, discountStackMode: 'FLAT' }, lines: [line(1000, { lineTotalRupees: 150 })], total: 150, shares: [150] },
    { name: 'a fixed discount larger than the lines gives the eligible total', rules: { ...fixed100, discountValuePaise: 500000n }, lines: [line(120), line(30.5)], total: 150.5, shares: [120, 30.5] },
    { name: 'a quantity above one and a half-paisa rounds up', rules: { ...tenPercent, discountPercentBasisPoints: 250 }, lines: [line(10.1, { qty: 2 })], total: 0.51, shares: [0.51] },
    { name: 'basis points 0 give nothing', rules: { ...tenPercent, discountPercentBasisPoints: 0 }, lines: [line(100)], total: 0, shares: [0] },
    { name: 'a fixed discount without a value gives nothing', rules: { ...fixed100, discountValuePaise: null }, lines: [line(100)], total: 0, shares: [0] },
    { name: 'an unknown kind gives nothing', rules: { ...tenPercent, discountKind: 'BOGO' }, lines: [line(100)], total: 0, shares: [0] },
    { name: 'a missing scope gives nothing', rules: { ...tenPercent, benefitScope: undefined }, lines: [line(100)], total: 0, shares: [0] },
    { name: 'the scope ALL reaches every line', rules: { ...tenPercent, benefitScope: 'ALL' }, lines: [line(50), line(50)], total: 10, shares: [5, 5] },
    { name: 'a free line takes no share', rules: fixed100, lines: [line(0), line(100)], total: 100, shares: [0, 100] },
  ];
  it.each(cases)('$name', ({ rules, lines, total, shares }) => {
    expect(computeOfflineMembershipPreview(member(rules), lines)).toEqual({ membershipDiscountRupees: total, lineDiscountRupees: shares });
  });
});

describe('computeOfflineMembershipPreview: statuses', () => {
  it.each([
    ['ACTIVE', 10],
    ['EXPIRING_SOON', 10],
    ['EXPIRED', 0],
    ['SUSPENDED', 0],
    ['CANCELLED', 0],
    ['NONE', 0],
  ])('%s gets %s', (status, expected) => {
    expect(computeOfflineMembershipPreview(member(tenPercent, status), [line(100)]).membershipDiscountRupees).toBe(expected);
  });

  it('gives zeros without a snapshot or a membership', () => {
    expect(computeOfflineMembershipPreview(member(null), [line(100), line(5)])).toEqual({ membershipDiscountRupees: 0, lineDiscountRupees: [0, 0] });
    expect(computeOfflineMembershipPreview(null, [line(100)]).lineDiscountRupees).toEqual([0]);
    expect(computeOfflineMembershipPreview({}, []).lineDiscountRupees).toEqual([]);
  });
});

describe('computeOfflineMembershipPreview: scopes', () => {
  const items = new Map<string, MembershipPreviewItem>([
    ['v-shirt', { productId: 'p-shirt', sectorMeta: { category: ' shirts ' } }],
    ['v-jeans', { productId: 'p-jeans', sectorMeta: { category: 'jeans' } }],
    ['v-loose', { productId: null, sectorMeta: null }],
  ]);
  const cart: MembershipPreviewLine[] = [
    line(100, { inventoryItemId: 'v-shirt' }),
    line(100, { inventoryItemId: 'v-jeans' }),
    line(100, { inventoryItemId: 'v-loose' }),
    line(100, { productId: 'p-cap', categoryKey: 'accessories' }),
  ];
  const scope = (benefitScope: string, extra: Partial<MembershipRulesSnapshot>): MembershipRulesSnapshot => ({ ...tenPercent, benefitScope, ...extra });

  it.each([
    ['CATEGORY from the items’ sector fields', scope('CATEGORY', { benefitScopeConfig: { includeCategoryIds: ['shirts', 'accessories'] } }), [10, 0, 0, 10]],
    ['CATEGORY falls back to scopeIds', scope('CATEGORY', { scopeIds: ['jeans'] }), [0, 10, 0, 0]],
    ['CATEGORY with nothing listed', scope('CATEGORY', {}), [0, 0, 0, 0]],
    ['PRODUCT by product or variant', scope('PRODUCT', { benefitScopeConfig: { includeProductIds: ['p-jeans'], includeInventoryItemIds: ['v-loose'] } }), [0, 10, 10, 0]],
    ['PRODUCT with a variant among the products', scope('PRODUCT', { benefitScopeConfig: { includeProductIds: ['v-shirt'] } }), [10, 0, 0, 0]],
    ['PRODUCT through scopeIds, the variant standing in for a missing product', scope('PRODUCT', { scopeIds: ['p-cap', 'v-loose'] }), [0, 0, 10, 10]],
    ['PRODUCT with no lists and no scopeIds', scope('PRODUCT', { scopeIds: [] }), [0, 0, 0, 0]],
    [
      'ENTIRE_BILL_EXCLUDE by category, product and variant',
      scope('ENTIRE_BILL_EXCLUDE', { benefitScopeConfig: { excludeCategoryIds: ['accessories'], excludeProductIds: ['v-jeans'], excludeInventoryItemIds: ['v-loose'] } }),
      [10, 0, 0, 0],
    ],
  ] as const)('%s', (_name, rules, shares) => {
    expect(computeOfflineMembershipPreview(member(rules), cart, items).lineDiscountRupees).toEqual(shares);
  });

  it('reads items from a plain record too', () => {
    const rules = scope('CATEGORY', { scopeIds: ['shirts'] });
    expect(computeOfflineMembershipPreview(member(rules), cart, { 'v-shirt': items.get('v-shirt') }).lineDiscountRupees).toEqual([10, 0, 0, 0]);
  });

  it('spreads by the eligible lines only, the last eligible one taking the remainder', () => {
    const rules = { ...fixed100, benefitScope: 'PRODUCT', scopeIds: ['a', 'b'] };
    const lines = [line(100, { productId: 'a' }), line(999, { productId: 'x' }), line(200, { productId: 'b' }), line(50, { productId: 'y' })];
    expect(computeOfflineMembershipPreview(member(rules), lines).lineDiscountRupees).toEqual([33.33, 0, 66.67, 0]);
  });
});
