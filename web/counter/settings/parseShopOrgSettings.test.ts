import { describe, expect, it } from 'vitest';
import { parseShopOrgSettings, resolveInvoiceSettingsForKind } from './parseShopOrgSettings';

describe('where the shop block is found', () => {
  it.each([
    ['the "shop" object', { shop: { brandName: 'A' }, brandName: 'top' }, 'A'],
    ['an older layout with a top-level invoice', { invoice: { footerText: 'x' }, brandName: 'old' }, 'old'],
    ['nothing recognisable', { modules: { staff: true }, brandName: 'top' }, 'top'],
  ])('%s', (_label, settings, brand) => {
    expect(parseShopOrgSettings(settings).brandName).toBe(brand);
  });

  it('reads settings without a "shop" key but with a top-level "invoice" key as the shop block', () => {
    expect(parseShopOrgSettings({ invoice: { headerTitle: 'Bill' } }).invoice).toEqual({ headerTitle: 'Bill' });
  });

  it('gives an empty view for junk', () => {
    for (const junk of [null, undefined, 'shop', 3, [], { shop: [] }, { shop: null }]) {
      expect(parseShopOrgSettings(junk)).toEqual({});
    }
  });
});

describe('parseShopOrgSettings', () => {
  it('leaves out values of the wrong type', () => {
    const parsed = parseShopOrgSettings({
      shop: {
        brandName: 5,
        sidebarBrandingEnabled: 'false',
        opsAllowSidebarBranding: false,
        productPriceLabelMode: 'MRP',
        billNumberScheme: 'weekly',
        taxBillNumberScope: 'per_branch',
        largeUpiQrOnReceipt: 'yes',
        printers: [1],
        staffLoginAccessByRole: 'all',
        checkout: {},
        invoice: 'none',
        retailInvoice: [],
      },
    });
    expect(parsed).toEqual({ taxBillNumberScope: 'per_branch' });
  });

  it('reads the tax block from the plain block when there is none of its own', () => {
    const parsed = parseShopOrgSettings({ shop: { invoice: { gstin: 'G' } } });
    expect(parsed.taxInvoice).toEqual({ gstin: 'G' });
    expect(parsed.retailInvoice).toBeUndefined();
    const own = parseShopOrgSettings({ shop: { invoice: { gstin: 'G' }, taxInvoice: {} } });
    expect(own.taxInvoice).toEqual({});
  });

  it('normalises lists, codes and templates', () => {
    const parsed = parseShopOrgSettings({
      shop: {
        businessTypes: ['GROCERY', '', 7, ' PHARMACY '],
        customBusinessType: '  ',
        costCodeTiers: { ' a-b ': 120.4, '!!': 5, LONGCODE: 300, Z: 0, Y: 'ten' },
        taxBillNumberCustomFormat: ' {STORE}-{SEQ} ',
        retailBillNumberCustomFormat: '{STORE}#{SEQ}',
        paymentReminders: { enabled: true, daysBetweenReminders: 120, idleDaysBeforeReminder: 0.4, minBalanceRupees: -1 },
        logoUrl: 42,
        billCashierCode: ' c1 ',
      },
    });
    expect(parsed.businessTypes).toEqual(['GROCERY', 'PHARMACY']);
    expect(parsed).not.toHaveProperty('customBusinessType');
    expect(parsed.costCodeTiers).toEqual({ AB: 120, LONG: 300 });
    expect(parsed.taxBillNumberCustomFormat).toBe('{STORE}-{SEQ}');
    expect(parsed).not.toHaveProperty('retailBillNumberCustomFormat');
    expect(parsed.paymentReminders).toEqual({ enabled: true, idleDaysBeforeReminder: 0 });
    expect(parsed.logoUrl).toBeNull();
    expect(parsed.billCashierCode).toBe('c1');
  });

  it('never carries card machine keys, only their flags', () => {
    const parsed = parseShopOrgSettings({
      shop: { taxInvoice: { paymentTerminal: { provider: 'paytm', merchantKey: 'mk-1', bridgeApiKey: 'bk-1' } } },
    });
    expect(parsed.taxInvoice?.paymentTerminal).toMatchObject({ hasMerchantKey: true, hasBridgeApiKey: true });
    expect(JSON.stringify(parsed)).not.toMatch(/mk-1|bk-1/);
  });

  it('ignores what an object inherits', () => {
    const settings = JSON.parse('{"shop": {"__proto__": {"brandName": "x"}}}');
    expect(parseShopOrgSettings(settings).brandName).toBeUndefined();
  });
});

describe('resolveInvoiceSettingsForKind', () => {
  const settings = { shop: { invoice: { phone: 'P', footerText: 'F' }, retailInvoice: { footerText: 'R' } } };

  it('overlays the plain block with the block of the kind', () => {
    expect(resolveInvoiceSettingsForKind(settings, 'RETAIL')).toEqual({ phone: 'P', footerText: 'R' });
    expect(resolveInvoiceSettingsForKind(settings, 'TAX')).toEqual({ phone: 'P', footerText: 'F' });
  });
});
