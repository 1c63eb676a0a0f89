import { describe, expect, it } from 'vitest';
import {
  giftCardFormOf,
  giftCardSaveBody,
  loyaltyExample,
  loyaltyFormOf,
  loyaltySaveBody,
  membershipFormOf,
  membershipSaveBody,
  walletFormOf,
  walletSaveBody,
} from './programmeForms';
import { engagementReportView } from './engagementReports';

describe('loyalty programme form', () => {
  const form = loyaltyFormOf(null);

  it('starts from the defaults and writes its example', () => {
    expect([form.earnAmount, form.earnPoints, form.redeemPoints, form.redeemValue, form.minRedeemPoints]).toEqual(['100', '1', '100', '10', '100']);
    expect(loyaltyExample(form)).toBe('Example: ₹100 spent earns 1 point.');
    expect(loyaltyExample({ earnAmount: '250', earnPoints: '5' })).toBe('Example: ₹250 spent earns 5 points.');
  });

  it.each([
    [{ earnAmount: '0' }, 'Spend amount must be greater than 0'],
    [{ earnAmount: '0.004' }, 'Spend amount must be greater than 0'],
    [{ earnPoints: '0' }, 'Earn points must be greater than 0'],
    [{ redeemPoints: '' }, 'Redeem points must be greater than 0'],
    [{ minRedeemPoints: 'x' }, 'Minimum redeem points must be greater than 0'],
  ])('refuses %j with "%s"', (change, problem) => {
    expect(loyaltySaveBody({ ...form, ...change }).problem).toBe(problem);
  });

  it('sends 100 and 10 for a blank spend and worth, and numbers or null for the optional fields', () => {
    const body = loyaltySaveBody({ ...form, earnAmount: ' ', redeemValue: '', maxRedeemBillPercent: '25', minBillAmount: '199.995', pointExpiryDays: '' }).body;
    expect(body).toMatchObject({ earnAmountRupees: 100, redeemValueRupees: 10, maxRedeemBillPercent: 25, minBillAmountRupees: 200, pointExpiryDays: null, maxRedeemPointsPerInvoice: null });
  });

  it('reads the stored paise back as rupees', () => {
    expect(loyaltyFormOf({ earnAmountPaise: '5050', redeemValuePaise: '1000', minBillAmountPaise: null }).earnAmount).toBe('50.5');
  });
});

describe('wallet and gift-card forms', () => {
  it('keeps a blank cap as no cap', () => {
    expect(walletSaveBody({ enabled: true, maxBalance: '' })).toEqual({ enabled: true, maxBalanceRupees: null });
    expect(walletFormOf({ enabled: true, maxBalanceRupees: 2500.5, maxBalancePaise: '250050' }).maxBalance).toBe('2500.5');
  });

  it.each([
    ['500, abc, 1000', [500, 1000]],
    ['', []],
  ])('fixed amounts %j are sent as %j', (fixedAmounts, amounts) => {
    expect(giftCardSaveBody({ ...giftCardFormOf(null), fixedAmounts }).body?.fixedDenominationsJson).toEqual(amounts);
  });

  it('refuses a field of nothing but words and reads the stored amounts back', () => {
    expect(giftCardSaveBody({ ...giftCardFormOf(null), fixedAmounts: 'abc' }).problem).toBe('Fixed amounts must be valid numbers separated by commas');
    const form = giftCardFormOf({ fixedDenominationsJson: ['50000', '100050'], refundPolicy: 'CASH', minAmountPaise: '10000', maxAmountPaise: null });
    expect([form.fixedAmounts, form.refundPolicy, form.minAmount, form.maxAmount, form.allowCustomAmount]).toEqual(['500, 1000.5', 'CASH', '100', '', true]);
  });
});

describe('membership programme form', () => {
  const empty = membershipFormOf(null);

  it('fills an empty record with the defaults', () => {
    expect([empty.tiers.yearly.name, empty.tiers.lifetime.name, empty.tiers.yearly.discountPercent, empty.tiers.lifetime.discountPercent]).toEqual([
      'Yearly member',
      'Lifetime member',
      '5',
      '10',
    ]);
    expect([empty.tiers.CUSTOM_1.discountPercent, empty.tiers.yearly.stackMode, empty.tiers.yearly.benefitScope, empty.expiringSoonDays]).toEqual(['5', 'ADD_ON', 'ENTIRE_BILL', '30']);
    expect([empty.allowRenewBeforeExpiry, empty.allowRenewAfterExpiry]).toEqual([true, true]);
  });

  it('saves 7.25 % as 725 basis points and reads it back as 7.25', () => {
    const form = { ...empty, enabled: true, tiers: { ...empty.tiers, yearly: { ...empty.tiers.yearly, enabled: true, discountPercent: '7.25', fee: '499' } } };
    const body = membershipSaveBody(form).body!;
    expect(body.yearlyDiscountPercentBasisPoints).toBe(725);
    expect(body.yearlyFeeRupees).toBe(499);
    expect(membershipFormOf({ yearlyEnabled: true, yearlyDiscountPercentBasisPoints: 725 }).tiers.yearly.discountPercent).toBe('7.25');
  });

  it('sends a tier that is off with kind null and no stack mode, its name and fee kept', () => {
    const form = membershipFormOf({
      enabled: true,
      yearlyEnabled: true,
      lifetimeEnabled: false,
      lifetimeName: 'Exclusive',
      lifetimeFeePaise: '199900',
      lifetimeDiscountKind: 'PERCENT_DISCOUNT',
      lifetimeDiscountPercentBasisPoints: 1000,
    });
    const body = membershipSaveBody(form).body!;
    expect(body).toMatchObject({ lifetimeEnabled: false, lifetimeName: 'Exclusive', lifetimeFeeRupees: 1999, lifetimeDiscountKind: null, lifetimeDiscountPercentBasisPoints: null, lifetimeDiscountValueRupees: null });
    expect(body).not.toHaveProperty('lifetimeDiscountStackMode');
    expect(body.yearlyDiscountStackMode).toBe('ADD_ON');
    expect(body.customTier1).toMatchObject({ enabled: false, discountKind: null, name: 'Custom plan 1', durationDays: 180 });
    expect(body.customTier1).not.toHaveProperty('discountStackMode');
  });

  it('sends only the value of the kind chosen, and a custom plan with its own days', () => {
    const form = membershipFormOf({
      enabled: true,
      settingsJson: { customTiers: { CUSTOM_1: { enabled: true, name: 'Half-yearly', durationDays: 180, feeRupees: 299, discountKind: 'FIXED_DISCOUNT', discountValueRupees: 20 } } },
    });
    expect(membershipSaveBody(form).body!.customTier1).toMatchObject({
      enabled: true,
      name: 'Half-yearly',
      durationDays: 180,
      feeRupees: 299,
      discountKind: 'FIXED_DISCOUNT',
      discountValueRupees: 20,
      discountPercentBasisPoints: null,
      discountStackMode: 'ADD_ON',
    });
  });

  it.each([
    [{ enabled: true }, 'Turn on at least one membership tier'],
    [{ expiringSoonDays: '29' }, 'Expiry reminder must be at least 30 days before end date'],
    [{ expiringSoonDays: 'soon' }, 'Expiry reminder must be at least 30 days before end date'],
  ])('refuses %j', (change, problem) => {
    expect(membershipSaveBody({ ...empty, ...change }).problem).toBe(problem);
  });

  it('clears "required" with the card switch off', () => {
    expect(membershipSaveBody({ ...empty, physicalCardEnabled: false, physicalCardRequired: true }).body).toMatchObject({ physicalCardEnabled: false, physicalCardRequired: false });
  });
});

describe('engagement reports', () => {
  it('writes counts with en-IN grouping and rupees through paise', () => {
    const view = engagementReportView('membership', { activeMembers: 12345, expiringSoon: 2, expired: 1, revenueRupees: 1250.5 });
    expect(view.tiles.map((tile) => [tile.label, tile.value, tile.tone ?? ''])).toEqual([
      ['Active members', '12,345', ''],
      ['Expiring soon', '2', ''],
      ['Expired', '1', 'negative'],
      ['Membership revenue', '₹1,250.5', ''],
    ]);
  });

  it('sums the gift cards per status and titles each status', () => {
    const view = engagementReportView('gift-cards', {
      outstandingLiabilityRupees: 1500,
      byStatus: [
        { status: 'ACTIVE', count: 2, balanceRupees: 1000 },
        { status: 'PARTIALLY_USED', count: 1, balanceRupees: 500 },
      ],
    });
    expect(view.tiles.map((tile) => tile.value)).toEqual(['₹1,500', '3']);
    expect(view.counts.rows.map((row) => row.name)).toEqual(['Active', 'Partially Used']);
    expect(view.balances?.[1]).toMatchObject({ method: 'Partially Used', billCount: 1 });
  });
});
