import { describe, expect, it } from 'vitest';
import {
  DEFAULT_SHOP_CHECKOUT_SETTINGS,
  checkoutPolicyNoticeLine,
  clampHoldBillMinutes,
  formatHoldBillMaxLabel,
  resolveShopCheckoutSettings,
} from './checkoutSettings';

describe('hold time', () => {
  it.each([
    [0, 1],
    [-20, 1],
    [5000, 1440],
    [90.4, 90],
    [90.5, 91],
    ['abc', 30],
    ['45', 30],
    [null, 30],
    [undefined, 30],
    [Number.NaN, 30],
    [45, 45],
  ])('%s minutes are kept as %s', (stored, minutes) => {
    expect(clampHoldBillMinutes(stored)).toBe(minutes);
    expect(resolveShopCheckoutSettings({ shop: { checkout: { holdBillMaxMinutes: stored } } }).holdBillMaxMinutes).toBe(minutes);
  });

  it.each([
    [90, '1.5h'],
    [120, '2h'],
    [45, '45 min'],
    [60, '1h'],
    [100, '1.7h'],
    [0, '1 min'],
    [5000, '24h'],
    ['abc', '30 min'],
  ])('%s minutes read as %s', (minutes, label) => {
    expect(formatHoldBillMaxLabel(minutes)).toBe(label);
  });
});

describe('resolveShopCheckoutSettings', () => {
  it('gives the defaults for junk and for settings without rules', () => {
    for (const junk of [null, undefined, 'x', 42, [], {}, { shop: 'bad' }, { shop: { checkout: [true] } }]) {
      expect(resolveShopCheckoutSettings(junk)).toEqual(DEFAULT_SHOP_CHECKOUT_SETTINGS);
    }
  });

  it('reads the rules from the shop block, from the older layout and from a bare checkout answer', () => {
    const checkout = { requireCustomerPhone: true, allowGoodwillExchange: false };
    for (const source of [{ shop: { checkout } }, { checkout }, checkout]) {
      const rules = resolveShopCheckoutSettings(source);
      expect(rules.requireCustomerPhone).toBe(true);
      expect(rules.allowGoodwillExchange).toBe(false);
      expect(rules.invoiceReviewBeforeSubmit).toBe(true);
    }
  });

  it('ignores rules of the wrong type', () => {
    const rules = resolveShopCheckoutSettings({ shop: { checkout: { requireCustomerPhone: 'yes', allowNegativeStock: 1 } } });
    expect(rules.requireCustomerPhone).toBe(false);
    expect(rules.allowNegativeStock).toBe(false);
  });

  it('keeps a dependent rule off while the rule it depends on is off', () => {
    const off = resolveShopCheckoutSettings({
      requireCustomerAddress: true,
      collectCustomerAddress: false,
      allowGoodwillExchange: false,
      allowGoodwillExchangeOnTaxInvoices: true,
    });
    expect(off.requireCustomerAddress).toBe(false);
    expect(off.allowGoodwillExchangeOnTaxInvoices).toBe(false);
    const on = resolveShopCheckoutSettings({
      requireCustomerAddress: true,
      collectCustomerAddress: true,
      allowGoodwillExchangeOnTaxInvoices: true,
    });
    expect(on.requireCustomerAddress).toBe(true);
    expect(on.allowGoodwillExchangeOnTaxInvoices).toBe(true);
  });
});

describe('checkoutPolicyNoticeLine', () => {
  const none = {
    requireCustomerPhone: false,
    requireCustomerNameWhenPhone: false,
    collectCustomerAddress: false,
    requireCustomerAddress: false,
  };

  it.each([
    [{}, null],
    [{ requireCustomerAddress: true }, null],
    [{ requireCustomerPhone: true }, 'Phone number is required before you can save this bill.'],
    [
      { requireCustomerPhone: true, requireCustomerNameWhenPhone: true, collectCustomerAddress: true },
      'Phone number is required before you can save this bill. Customer name is required when a mobile number is on the bill. Billing address is collected on this bill.',
    ],
    [{ collectCustomerAddress: true, requireCustomerAddress: true }, 'Billing address is required.'],
  ])('%o gives %s', (rules, line) => {
    expect(checkoutPolicyNoticeLine({ ...none, ...rules })).toBe(line);
  });
});
