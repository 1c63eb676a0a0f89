import { describe, expect, it } from 'vitest';
import { channelLabel, channelSettingsBody, isRestaurantShop, payoutBody, payoutReady, type PayoutForm } from './channels';

const form = (over: Partial<PayoutForm>): PayoutForm => ({ channel: 'SWIGGY', periodStart: '2026-06-01', periodEnd: '2026-06-15', grossRupees: '', commissionRupees: '', netRupees: '', ...over });

describe('payout records', () => {
  it('saves a payout without a commission as commission 0, every amount in paise', () => {
    expect(payoutBody(form({ grossRupees: '1000', netRupees: '780' }))).toEqual({
      channel: 'SWIGGY',
      periodStart: '2026-06-01',
      periodEnd: '2026-06-15',
      grossPaise: 100000,
      commissionPaise: 0,
      netPayoutPaise: 78000,
    });
    expect(payoutBody(form({ grossRupees: '1,234.565', commissionRupees: '0.005', netRupees: '99.99' }))).toMatchObject({ grossPaise: 123457, commissionPaise: 1, netPayoutPaise: 9999 });
  });

  it.each([
    [{ grossRupees: '1000', netRupees: '780' }, true],
    [{ grossRupees: '1000', netRupees: ' ' }, false],
    [{ grossRupees: '', netRupees: '780', commissionRupees: '220' }, false],
  ])('is ready to save with gross and net filled: %o', (over, ready) => {
    expect(payoutReady(form(over))).toBe(ready);
  });
});

describe('channel settings', () => {
  it.each([
    [{ swiggyCommissionPercent: '22', zomatoCommissionPercent: '18.5', packagingRupees: '10.50' }, { ok: true, body: { swiggyCommissionPercent: 22, zomatoCommissionPercent: 18.5, packagingChargePaise: 1050 } }],
    [{ swiggyCommissionPercent: '0', zomatoCommissionPercent: '100', packagingRupees: '' }, { ok: true, body: { swiggyCommissionPercent: 0, zomatoCommissionPercent: 100, packagingChargePaise: 0 } }],
    [{ swiggyCommissionPercent: '101', zomatoCommissionPercent: '22', packagingRupees: '0' }, { ok: false, error: 'Swiggy commission % must be between 0 and 100' }],
    [{ swiggyCommissionPercent: '22', zomatoCommissionPercent: '', packagingRupees: '0' }, { ok: false, error: 'Zomato commission % must be between 0 and 100' }],
    [{ swiggyCommissionPercent: '22', zomatoCommissionPercent: '22', packagingRupees: '-5' }, { ok: false, error: 'Packaging charge (₹) must be an amount of at least 0' }],
  ])('%o', (input, expected) => {
    expect(channelSettingsBody(input)).toEqual(expected);
  });
});

describe('who has channels', () => {
  it.each([
    ['RESTAURANT', null, true],
    ['GROCERY', { shop: { businessTypes: ['GROCERY', 'RESTAURANT'] } }, true],
    ['GROCERY', { shop: { businessTypes: 'RESTAURANT' } }, false],
    [null, null, false],
  ])('sector %s with %o', (sector, settings, expected) => {
    expect(isRestaurantShop(sector, settings)).toBe(expected);
  });

  it('names channels with blanks for underscores', () => {
    expect(channelLabel('OTHER_AGGREGATOR')).toBe('OTHER AGGREGATOR');
  });
});
