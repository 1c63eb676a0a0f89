import { describe, expect, it } from 'vitest';
import { enrollBody, EXTEND_DAYS_PROBLEM, extendBody, renewalDraft, walletTopUpAmount } from './membershipSale';

const program = {
  enabled: true,
  yearlyEnabled: true,
  yearlyFeePaise: '49900',
  lifetimeEnabled: true,
  lifetimeFeePaise: '199900',
  settingsJson: { customTiers: { CUSTOM_1: { enabled: true, name: 'Half-yearly', durationDays: 180, feeRupees: 299 } } },
};

describe('membership sale from the profile', () => {
  it.each([
    ['YEARLY', '', 499],
    ['LIFETIME', ' ', 1999],
    ['YEARLY', '0', 0],
    ['LIFETIME', '1500.5', 1500.5],
  ] as const)('enrols %s with fee %j → %s', (type, fee, feeRupees) => {
    expect(enrollBody('c-1', type, fee, program)).toEqual({ customerId: 'c-1', type, action: 'enroll', feeRupees, paymentMethod: 'CASH' });
  });

  it.each([
    ['YEARLY', { type: 'YEARLY', days: '365', fee: '499' }],
    ['CUSTOM_1', { type: 'CUSTOM_1', days: '180', fee: '299' }],
  ])('"Renew" on a %s membership fills its own plan, days and fee', (type, draft) => {
    expect(renewalDraft(type, program)).toEqual(draft);
  });

  it('bills "Bill & extend" with what the dialog holds', () => {
    expect(extendBody('c-1', 'm-1', renewalDraft('CUSTOM_1', program)).body).toEqual({
      customerId: 'c-1',
      type: 'CUSTOM_1',
      action: 'renew',
      membershipId: 'm-1',
      feeRupees: 299,
      extendDays: 180,
      staffId: null,
      salesBoyName: null,
      paymentMethod: 'CASH',
    });
    for (const days of ['0', '3651', '', '12.5']) expect(extendBody('c-1', 'm-1', { type: 'YEARLY', days, fee: '1' }).problem).toBe(EXTEND_DAYS_PROBLEM);
  });

  it.each([
    ['500', 500],
    ['0', null],
    ['-5', null],
    ['0.995', 1],
    ['abc', null],
  ])('top-up %j → %s', (text, amount) => {
    expect(walletTopUpAmount(text)).toBe(amount);
  });
});
