import { describe, expect, it } from 'vitest';
import {
  enabledMembershipTypesForProgram,
  listEnabledMembershipTypes,
  membershipEnrollFeeRupees,
  membershipExpiringSoonDays,
  membershipProgramFromMeta,
  membershipTierDisplayName,
  membershipTierSubtitle,
  membershipUpgradeFeeRupees,
  normalizeRenewalDays,
  type MembershipProgram,
} from './membershipProgram';
import { buildMembershipUpsellLine, membershipUpsellTotalRupees, productCartLines } from './upsellLine';
import { isActiveMembershipStatus } from './membershipTypes';

const program: MembershipProgram = {
  enabled: true,
  yearlyEnabled: true,
  yearlyName: ' Silver ',
  yearlyFeePaise: '49900',
  lifetimeEnabled: false,
  lifetimeFeePaise: 199900n,
  expiringSoonDays: 10,
  settingsJson: { customTiers: { CUSTOM_2: { enabled: true, name: 'Festive', durationDays: 1, feeRupees: 99.5 } } },
};

describe('programme reading', () => {
  it.each([
    [{ engagement: { membership: { enabled: true, enrollFeePaise: '49900' } } }, { enabled: true, enrollFeeRupees: 499 }],
    [{ engagement: { membership: { enabled: 'true', renewFeePaise: 10050 } } }, { enabled: false, renewFeeRupees: 100.5 }],
    [{ engagement: { membership: 'on' } }, { enabled: false }],
    [{ engagement: null }, { enabled: false }],
    [undefined, { enabled: false }],
  ])('from the shop settings copy %o', (settings, expected) => {
    expect(membershipProgramFromMeta(settings)).toEqual(expected);
  });

  it('lists enabled plan types in their fixed order, none while the programme is off', () => {
    expect(listEnabledMembershipTypes(program)).toEqual(['YEARLY', 'CUSTOM_2']);
    expect(enabledMembershipTypesForProgram(program)).toEqual(['YEARLY', 'CUSTOM_2']);
    expect(enabledMembershipTypesForProgram({ ...program, enabled: false })).toEqual([]);
    expect(listEnabledMembershipTypes({ ...program, enabled: false, lifetimeEnabled: true })).toEqual(['YEARLY', 'LIFETIME', 'CUSTOM_2']);
  });

  it.each([
    ['YEARLY', 499],
    ['LIFETIME', 1999],
    ['CUSTOM_2', 99.5],
    ['CUSTOM_1', 0],
    ['GOLD', 0],
  ])('the %s fee is %s', (type, expected) => {
    expect(membershipEnrollFeeRupees(program, type)).toBe(expected);
  });

  it('upgrades for the fee difference, never below 0', () => {
    expect(membershipUpgradeFeeRupees(program)).toBe(1500);
    expect(membershipUpgradeFeeRupees({ yearlyFeePaise: 50000, lifetimeFeePaise: 20000 })).toBe(0);
    expect(membershipEnrollFeeRupees(null, 'YEARLY')).toBe(0);
  });

  it.each([
    [program, 'YEARLY', 'Silver', 'Renews every 12 months'],
    [{}, 'YEARLY', 'Yearly membership', 'Renews every 12 months'],
    [{ lifetimeName: ' ' }, 'LIFETIME', 'Exclusive membership', 'One-time fee, no expiry'],
    [program, 'CUSTOM_2', 'Festive', 'Valid for 1 day'],
    [program, 'CUSTOM_1', 'Custom plan 1', 'Valid for 180 days'],
    [null, 'YEARLY', 'YEARLY', 'Renews every 12 months'],
    [program, 'GOLD', 'GOLD', ''],
  ])('names and subtitles (%#)', (p, type, name, subtitle) => {
    expect(membershipTierDisplayName(p, type)).toBe(name);
    expect(membershipTierSubtitle(p, type)).toBe(subtitle);
  });

  it('keeps the warning window and renewal days in range', () => {
    expect(membershipExpiringSoonDays(program)).toBe(30);
    expect(membershipExpiringSoonDays({ expiringSoonDays: 45 })).toBe(45);
    expect([normalizeRenewalDays(undefined), normalizeRenewalDays(0), normalizeRenewalDays(9000), normalizeRenewalDays(90.5)]).toEqual([365, 1, 3650, 90]);
    expect(['ACTIVE', 'EXPIRING_SOON', 'EXPIRED', 'NONE'].map(isActiveMembershipStatus)).toEqual([true, true, false, false]);
  });
});

describe('membership sale line', () => {
  it('sells a plan or an upgrade as a discount-free service line', () => {
    expect(buildMembershipUpsellLine('enroll', program, 'YEARLY', 499)).toEqual({
      id: '__membership_upsell__',
      name: 'Silver',
      qty: 1,
      priceRupees: 499,
      itemKind: 'SERVICE',
      skipBillDiscounts: true,
    });
    expect(buildMembershipUpsellLine('upgrade', program, 'YEARLY', -5)).toMatchObject({ name: 'Exclusive membership — upgrade', priceRupees: 0 });
  });

  it('totals sale lines and leaves them and exchange-in lines out of the product lines', () => {
    const cart = [
      { id: 'a', qty: 2, priceRupees: 10.1 },
      buildMembershipUpsellLine('enroll', program, 'CUSTOM_2', 99.5),
      { id: 'b', qty: 1, priceRupees: 40, lineRole: 'EXCHANGE_IN' },
    ];
    expect(membershipUpsellTotalRupees(cart)).toBe(99.5);
    expect(productCartLines(cart).map((l) => l.id)).toEqual(['a']);
  });
});
