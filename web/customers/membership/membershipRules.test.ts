import { describe, expect, it } from 'vitest';
import { parseMembershipBenefitScopeJson, scopeIdsForIncludeScope, serializeMembershipBenefitScopeJson } from './benefitScope';
import { parseMembershipCustomTiers } from './customTiers';
import { normalizeMembershipCardNumber, parseMembershipPhysicalCardSettings } from './membershipCard';
import { formatMembershipBenefitLabel, membershipDiscountTotalsLabel } from './membershipLabels';
import { membershipRulesSnapshotForType } from './rulesSnapshot';
import type { MembershipProgram } from './membershipProgram';

describe('benefit scope', () => {
  it('reads both spellings of the include lists, cleaned and without repeats', () => {
    const scope = parseMembershipBenefitScopeJson({
      categoryIds: [' shirts ', 'shirts', ''],
      categoryKeys: ['jeans', 7],
      productIds: ['p1'],
      ids: ['p1', 'p2'],
      excludeInventoryItemIds: 'v1',
    });
    expect(scope).toEqual({
      includeCategoryIds: ['shirts', 'jeans'],
      includeProductIds: ['p1', 'p2'],
      includeInventoryItemIds: [],
      excludeCategoryIds: [],
      excludeProductIds: [],
      excludeInventoryItemIds: [],
    });
    expect(serializeMembershipBenefitScopeJson(scope)).toEqual({
      categoryIds: ['shirts', 'jeans'],
      productIds: ['p1', 'p2'],
      inventoryItemIds: [],
      excludeCategoryIds: [],
      excludeProductIds: [],
      excludeInventoryItemIds: [],
    });
    expect(scopeIdsForIncludeScope({ ...scope, includeInventoryItemIds: ['v1', 'p1'] })).toEqual(['shirts', 'jeans', 'p1', 'p2', 'v1']);
  });

  it.each([null, 'text', ['a'], 42])('gives the empty scope for %j', (stored) => {
    expect(scopeIdsForIncludeScope(parseMembershipBenefitScopeJson(stored))).toEqual([]);
  });
});

describe('parseMembershipCustomTiers', () => {
  it.each([
    ['a duration over ten years is capped', { durationDays: 5000 }, { durationDays: 3650 }],
    ['a zero duration keeps the default', { durationDays: 0 }, { durationDays: 180 }],
    ['a duration typed as text keeps the default', { durationDays: '90' }, { durationDays: 180 }],
    ['a fractional duration is floored', { durationDays: 30.9 }, { durationDays: 30 }],
    ['enabled only when exactly true', { enabled: 'yes' }, { enabled: false }],
    ['a blank name keeps the default', { name: '   ' }, { name: 'Custom plan 1' }],
    ['a name is trimmed', { name: ' Gold ', enabled: true }, { name: 'Gold', enabled: true }],
    ['a negative fee is no fee', { feeRupees: -1 }, { feeRupees: null }],
    ['an unknown kind, mode and scope keep their defaults', { discountKind: 'BOGO', discountStackMode: 'x', benefitScope: 'ALL' }, { discountKind: 'PERCENT_DISCOUNT', discountStackMode: 'ADD_ON', benefitScope: 'ENTIRE_BILL' }],
    ['basis points are floored, negatives keep the default', { discountPercentBasisPoints: 750.8 }, { discountPercentBasisPoints: 750 }],
    ['negative basis points keep the default', { discountPercentBasisPoints: -10 }, { discountPercentBasisPoints: 500 }],
  ])('%s', (_name, raw, expected) => {
    expect(parseMembershipCustomTiers({ customTiers: { CUSTOM_1: raw } }).CUSTOM_1).toMatchObject(expected);
  });

  it('defaults an absent or unreadable tier and reads settings stored as text', () => {
    const tiers = parseMembershipCustomTiers('{"customTiers":{"CUSTOM_2":{"enabled":true,"feeRupees":499}}}');
    expect(tiers.CUSTOM_1).toMatchObject({ enabled: false, name: 'Custom plan 1', durationDays: 180, feeRupees: null });
    expect(tiers.CUSTOM_2).toMatchObject({ enabled: true, name: 'Custom plan 2', durationDays: 365, feeRupees: 499 });
    expect(parseMembershipCustomTiers('{broken').CUSTOM_2.enabled).toBe(false);
  });
});

describe('benefit labels', () => {
  it.each([
    [{ discountKind: 'PERCENT_DISCOUNT', discountPercentBasisPoints: 750, discountStackMode: 'ADD_ON' }, '7.5% off add-on'],
    [{ discountKind: 'PERCENT_DISCOUNT', discountPercentBasisPoints: 500 }, '5% off add-on'],
    [{ discountKind: 'PERCENT_DISCOUNT', discountPercentBasisPoints: 1000, discountStackMode: 'FLAT' }, '10% off flat on rate'],
    [{ discountKind: 'PERCENT_DISCOUNT', discountPercentBasisPoints: 0 }, null],
    [{ discountKind: 'FIXED_DISCOUNT', discountValuePaise: '10050' }, '₹100.5 off add-on'],
    [{ discountKind: 'FIXED_DISCOUNT', discountValueRupees: 50, discountStackMode: 'FLAT' }, '₹50 off flat on rate'],
    [{ discountKind: 'FIXED_DISCOUNT' }, null],
    [{ discountKind: null }, null],
  ])('%o reads %j', (rule, expected) => {
    expect(formatMembershipBenefitLabel(rule)).toBe(expected);
  });

  it.each([
    [{ membershipDiscountLabel: ' 5% off add-on ', membershipName: 'Gold' }, 'Membership discount · 5% off add-on'],
    [{ membershipDiscountLabel: ' ', membershipName: ' Gold ' }, 'Membership discount · Gold'],
    [null, 'Membership discount · Membership card'],
  ])('totals row for %o', (pricing, expected) => {
    expect(membershipDiscountTotalsLabel(pricing)).toBe(expected);
  });
});

describe('cards', () => {
  it.each([
    ['  ab 12 cd  ', 'AB12CD'],
    ['\t', null],
    ['x'.repeat(45), 'X'.repeat(40)],
    [undefined, null],
  ])('normalises %j', (text, expected) => {
    expect(normalizeMembershipCardNumber(text)).toBe(expected);
  });

  it.each([
    [{ physicalCard: { enabled: true, required: true } }, { enabled: true, required: true }],
    [{ physicalCard: { enabled: false, required: true } }, { enabled: false, required: false }],
    [{ physicalCard: { enabled: 'true', required: true } }, { enabled: false, required: false }],
    [null, { enabled: false, required: false }],
  ])('card settings of %o', (settings, expected) => {
    expect(parseMembershipPhysicalCardSettings(settings)).toEqual(expected);
  });
});

describe('membershipRulesSnapshotForType', () => {
  const program: MembershipProgram = {
    yearlyName: '  ',
    yearlyDiscountKind: 'PERCENT_DISCOUNT',
    yearlyDiscountPercentBasisPoints: 500,
    yearlyBenefitScopeJson: { categoryIds: ['shirts'], productIds: ['p1'] },
    lifetimeName: 'Platinum',
    lifetimeDiscountKind: 'FIXED_DISCOUNT',
    lifetimeDiscountValuePaise: 2500n,
    lifetimeDiscountStackMode: 'FLAT',
    lifetimeBenefitScope: 'CATEGORY',
    settingsJson: { customTiers: { CUSTOM_1: { discountKind: 'FIXED_DISCOUNT', discountValueRupees: 12.5, benefitScope: 'PRODUCT' } } },
  };

  it.each([
    [
      'YEARLY',
      {
        name: 'Yearly membership',
        discountKind: 'PERCENT_DISCOUNT',
        discountStackMode: 'ADD_ON',
        discountValuePaise: null,
        benefitScope: 'ENTIRE_BILL',
        scopeIds: ['shirts', 'p1'],
      },
    ],
    ['LIFETIME', { name: 'Platinum', discountValuePaise: '2500', discountStackMode: 'FLAT', benefitScope: 'CATEGORY', scopeIds: [] }],
    ['CUSTOM_1', { name: 'Custom plan 1', discountKind: 'FIXED_DISCOUNT', discountValuePaise: '1250', benefitScope: 'PRODUCT' }],
  ] as const)('copies the %s plan', (type, expected) => {
    expect(membershipRulesSnapshotForType(program, type, 'm-1')).toMatchObject({ membershipId: 'm-1', type, ...expected });
  });
});
