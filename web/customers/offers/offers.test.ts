import { describe, expect, it } from 'vitest';
import { buildOfferBody, defaultOfferDraft, OFFER_DISCOUNT_TYPES, offerEndIso, offerFormProblem, offerStartIso, offerSummary, type OfferDraft } from './offers';

describe('offer summaries', () => {
  it.each([
    ['PERCENT', 10, {}, '10% off the whole bill'],
    ['FIXED_AMOUNT', 1250, {}, '₹1,250.00 off the whole bill'],
    ['BILL_EXCLUDE_PERCENT', 7.5, {}, '7.5% off bill (except selected products/categories)'],
    ['BILL_EXCLUDE_FIXED', 50, {}, '₹50.00 off bill (except selected products/categories)'],
    ['CART_MIN_FLAT', 100, { minPurchasePaise: '99900' }, '₹100.00 off on bills above ₹999.00'],
    ['CART_MIN_FLAT', 100, { minPurchaseRupees: 1500 }, '₹100.00 off on bills above ₹1,500.00'],
    ['PRODUCT_PERCENT', 15, {}, '15% off selected products'],
    ['PRODUCT_FIXED', 5, {}, '₹5.00 off per unit of selected products'],
    ['CATEGORY_PERCENT', 10, {}, '10% off the selected category'],
    ['CATEGORY_FIXED', 2, {}, '₹2.00 off per unit in the selected category'],
    ['BUY_X_GET_Y', 0, { buyQuantity: 2, getQuantity: 1 }, 'Buy 2 get 1 free (any selected product, needs 3 in the bill)'],
    ['BUY_X_GET_X', 0, { buyQuantity: 2, getQuantity: 1 }, 'Buy 2 get 1 free (same item, needs 3 in the bill)'],
    ['MYSTERY_KIND', 0, {}, 'mystery kind'],
  ])('%s %j %j → %s', (discountType, discountValue, extra, summary) => {
    expect(offerSummary({ discountType, discountValue, ...extra })).toBe(summary);
  });

  it('lists the kinds with the buy-get-any before the same-item one', () => {
    expect(OFFER_DISCOUNT_TYPES.map((entry) => entry.type).slice(-2)).toEqual(['BUY_X_GET_Y', 'BUY_X_GET_X']);
    expect(OFFER_DISCOUNT_TYPES).toHaveLength(11);
  });
});

const base: OfferDraft = { ...defaultOfferDraft('2026-06-01', null), name: 'Diwali' };

describe('the offer form', () => {
  it.each<[Partial<OfferDraft>, string | null]>([
    [{ name: '  ' }, 'Enter an offer name'],
    [{ discountType: 'PRODUCT_PERCENT' }, 'Select at least one product for this offer'],
    [{ discountType: 'BUY_X_GET_X' }, 'Select at least one product for this offer'],
    [{ discountType: 'BILL_EXCLUDE_FIXED' }, 'Select at least one product or category to exclude from this offer'],
    [{ discountType: 'BILL_EXCLUDE_FIXED', categoryKey: 'tea' }, null],
    [{ discountType: 'CATEGORY_FIXED' }, 'Select a category for this offer'],
    [{ discountType: 'CART_MIN_FLAT', minPurchase: '0' }, 'Enter minimum purchase amount in rupees'],
    [{ value: '0' }, 'Enter a discount value greater than zero'],
    [{ value: '100' }, null],
    [{ value: '100.01' }, 'Percentage discount cannot be more than 100%'],
    [{ discountType: 'FIXED_AMOUNT', value: '500' }, null],
    [{ discountType: 'BUY_X_GET_Y', productIds: ['p1'], getQuantity: '0' }, 'Buy quantity and free quantity must both be at least 1'],
    [{ applyToAllBranches: false, branchIds: [] }, 'Select at least one branch or apply on all branches'],
    // The first failing check wins.
    [{ name: '', value: '0', applyToAllBranches: false }, 'Enter an offer name'],
  ])('%j → %j', (change, problem) => {
    expect(offerFormProblem({ ...base, ...change })).toBe(problem);
  });

  it('defaults to today in the shop calendar to the same day a month on, for the branch in use', () => {
    expect(defaultOfferDraft('2026-06-01', 'b1')).toMatchObject({ startDate: '2026-06-01', endDate: '2026-07-01', applyToAllBranches: false, branchIds: ['b1'] });
    expect(defaultOfferDraft('2026-06-01', 'all')).toMatchObject({ applyToAllBranches: true, branchIds: [] });
  });

  it.each([
    // zone, day, start, end: the shop's calendar day whatever zone the machine runs in
    ['Asia/Kolkata', '2026-07-01', '2026-06-30T18:30:00.000Z', '2026-07-01T18:29:59.999Z'],
    ['Asia/Kolkata', '2026-12-17', '2026-12-16T18:30:00.000Z', '2026-12-17T18:29:59.999Z'],
    ['Europe/London', '2026-07-01', '2026-06-30T23:00:00.000Z', '2026-07-01T22:59:59.999Z'],
    ['Europe/London', '2026-12-17', '2026-12-17T00:00:00.000Z', '2026-12-17T23:59:59.999Z'],
  ])('in %s the day %s runs from %s to %s', (zone, day, start, end) => {
    expect(offerStartIso(day, zone)).toBe(start);
    expect(offerEndIso(day, zone)).toBe(end);
  });

  it.each<[Partial<OfferDraft>, Record<string, unknown>, string[]]>([
    [
      { discountType: 'BUY_X_GET_X', productIds: ['p1'], categoryKey: 'tea', value: '10' },
      { discountType: 'BUY_X_GET_X', discountValue: 0, productIds: ['p1'], buyQuantity: 2, getQuantity: 1 },
      ['categoryKeys', 'minPurchaseRupees', 'branchIds'],
    ],
    [
      { discountType: 'CART_MIN_FLAT', value: '100', minPurchase: '999', productIds: ['p1'] },
      { discountValue: 100, minPurchaseRupees: 999 },
      ['productIds', 'categoryKeys', 'buyQuantity', 'getQuantity'],
    ],
    [
      { discountType: 'BILL_EXCLUDE_PERCENT', value: '7.25', categoryKey: 'tea' },
      { discountValue: 7.25, categoryKeys: ['tea'] },
      ['productIds', 'minPurchaseRupees'],
    ],
    [
      { discountType: 'PERCENT', description: '  note ', applyToAllBranches: false, branchIds: ['b1'], productIds: ['p1'] },
      { description: 'note', applyToAllBranches: false, branchIds: ['b1'], isActive: true, name: 'Diwali' },
      ['productIds', 'categoryKeys'],
    ],
  ])('body of %j', (change, has, lacks) => {
    const body = buildOfferBody({ ...base, ...change });
    expect(body).toMatchObject(has);
    for (const key of lacks) expect(body).not.toHaveProperty(key);
  });
});
