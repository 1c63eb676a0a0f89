import { describe, expect, it } from 'vitest';
import { mergeShopOrgSettings } from './mergeShopOrgSettings';
import { SECRET_PLACEHOLDER } from './paymentTerminal';

type Shop = Record<string, unknown> & {
  invoice?: Record<string, unknown>;
  taxInvoice?: Record<string, unknown> & { paymentTerminal?: Record<string, unknown> };
};

function shopOf(settings: Record<string, unknown>): Shop {
  return settings.shop as Shop;
}

describe('mergeShopOrgSettings', () => {
  it('changes only the keys of the patch and keeps every other setting', () => {
    const settings = {
      modules: { staff: true },
      shop: { brandName: 'Asha', checkout: { requireCustomerPhone: true }, mystery: { kept: 1 }, invoice: { phone: 'P' } },
    };
    const merged = mergeShopOrgSettings(settings, { invoice: { footerText: ' Visit again ' } });
    expect(merged.modules).toEqual({ staff: true });
    expect(shopOf(merged)).toMatchObject({ brandName: 'Asha', checkout: { requireCustomerPhone: true }, mystery: { kept: 1 } });
    expect(shopOf(merged).invoice).toEqual({ phone: 'P', footerText: 'Visit again' });
    expect(settings.shop.invoice).toEqual({ phone: 'P' });
  });

  it.each([
    [{ storeCode: 'ab-12x' }, { storeCode: 'AB12' }],
    [{ storeCode: '--' }, {}],
    [{ billPrefix: ' inv ' }, { billPrefix: 'INV' }],
    [{ billPrefix: '   ' }, { billPrefix: 'INV' }],
    [{ footerText: '   ' }, {}],
    [{ discountBasis: 'gross', paperSize: 'A3' }, {}],
    [{ discountBasis: 'total', paperSize: 'A4_HALF' }, { discountBasis: 'total', paperSize: 'A4_HALF' }],
    [{ showLogo: false, defaultTaxRatePercent: 18 }, { showLogo: false, defaultTaxRatePercent: 18 }],
    [{ showLogo: 'off', defaultCopies: 9 }, {}],
  ])('an invoice patch %o is stored as %o', (patch, stored) => {
    const merged = mergeShopOrgSettings({ shop: { invoice: { phone: 'P' } } }, { invoice: patch });
    expect(shopOf(merged).invoice).toEqual({ phone: 'P', ...stored });
  });

  it('removes an invoice block that ends empty', () => {
    const merged = mergeShopOrgSettings({ shop: { retailInvoice: { footerText: 'x' } } }, { retailInvoice: { footerText: '' } });
    expect(shopOf(merged)).not.toHaveProperty('retailInvoice');
  });

  it('starts a new tax block from the plain block', () => {
    const merged = mergeShopOrgSettings({ shop: { invoice: { phone: 'P' } } }, { taxInvoice: { gstin: ' G ' } });
    expect(shopOf(merged).taxInvoice).toEqual({ phone: 'P', gstin: 'G' });
  });

  it.each([
    ['x-9z', 'X9'],
    [' ab9 ', 'AB'],
    ['#!', undefined],
    [12, undefined],
  ])('a cashier code %j is stored as %s', (typed, stored) => {
    const merged = mergeShopOrgSettings({ shop: { billCashierCode: 'OLD' } }, { billCashierCode: typed });
    expect(shopOf(merged).billCashierCode).toBe(stored);
  });

  describe('card machine keys', () => {
    const settings = {
      shop: { taxInvoice: { paymentTerminal: { enabled: true, provider: 'paytm', mid: 'M', merchantKey: 'mk-stored' } } },
    };

    it('keeps the stored key when the form sends the mask back', () => {
      const merged = mergeShopOrgSettings(settings, {
        taxInvoice: { paymentTerminal: { merchantKey: SECRET_PLACEHOLDER, clientId: 'C' } },
      });
      expect(shopOf(merged).taxInvoice?.paymentTerminal).toMatchObject({
        merchantKey: 'mk-stored',
        hasMerchantKey: true,
        clientId: 'C',
        enabled: true,
      });
    });

    it('disables the machine when the provider becomes "none"', () => {
      const merged = mergeShopOrgSettings(settings, { taxInvoice: { paymentTerminal: { provider: 'none' } } });
      expect(shopOf(merged).taxInvoice?.paymentTerminal).toMatchObject({ enabled: false, provider: 'none' });
    });

    it('removes the machine when the patch clears it', () => {
      const merged = mergeShopOrgSettings(settings, { taxInvoice: { paymentTerminal: null } });
      expect(shopOf(merged)).not.toHaveProperty('taxInvoice');
    });
  });

  it('moves older-layout settings under "shop" without taking organisation keys along', () => {
    const settings = { invoice: { phone: 'P' }, brandName: 'Old', modules: { staff: true }, timezone: 'Asia/Kolkata' };
    const merged = mergeShopOrgSettings(settings, { brandName: ' New ' });
    expect(merged.shop).toEqual({ invoice: { phone: 'P' }, brandName: 'New' });
    expect(merged.modules).toEqual({ staff: true });
  });

  it.each([
    [{ brandName: '  ' }, { brandName: undefined }],
    [{ logoUrl: ' ' }, { logoUrl: null }],
    [{ logoUrl: ' /l.png ' }, { logoUrl: '/l.png' }],
    [{ sidebarBrandingEnabled: true }, { sidebarBrandingEnabled: undefined }],
    [{ sidebarBrandingEnabled: false }, { sidebarBrandingEnabled: false }],
    [{ opsAllowSidebarBranding: false }, { opsAllowSidebarBranding: undefined }],
    [{ businessTypes: ['GROCERY', ' GROCERY ', '', 'PHARMACY'] }, { businessTypes: ['GROCERY', 'PHARMACY'] }],
    [{ businessTypes: [''] }, { businessTypes: undefined }],
    [{ costCodeTiers: { a: 100.6, '': 3 } }, { costCodeTiers: { A: 101 } }],
    [{ costCodeTiers: {} }, { costCodeTiers: undefined }],
    [{ productPriceLabelMode: 'cost' }, { productPriceLabelMode: 'rate' }],
    [{ taxBillNumberScheme: 'weekly' }, { taxBillNumberScheme: undefined }],
    [{ retailBillNumberCustomFormat: '{STORE}-{seq6}' }, { retailBillNumberCustomFormat: '{STORE}-{seq6}' }],
    [{ retailBillNumberCustomFormat: 'NO-SEQUENCE' }, { retailBillNumberCustomFormat: undefined }],
    [{ defaultUpiQrLabel: ` ${'Q'.repeat(90)} ` }, { defaultUpiQrLabel: 'Q'.repeat(80) }],
    [{ largeUpiQrOnReceipt: 'yes' }, { largeUpiQrOnReceipt: undefined }],
    [{ defaultInvoiceBillingView: 'compact' }, { defaultInvoiceBillingView: undefined }],
    [{ staffLoginAccessByRole: {} }, { staffLoginAccessByRole: undefined }],
  ])('a shop patch %o leaves %o', (patch, expected) => {
    const current = {
      brandName: 'B',
      logoUrl: '/old.png',
      sidebarBrandingEnabled: false,
      opsAllowSidebarBranding: true,
      businessTypes: ['CLOTHING'],
      costCodeTiers: { Z: 1 },
      productPriceLabelMode: 'rate',
      taxBillNumberScheme: 'fy',
      retailBillNumberCustomFormat: '{SEQ}',
      defaultUpiQrLabel: 'Pay',
      largeUpiQrOnReceipt: true,
      defaultInvoiceBillingView: 'full',
      staffLoginAccessByRole: { CASHIER: 'billing' },
    };
    const shop = shopOf(mergeShopOrgSettings({ shop: current }, patch));
    for (const [key, value] of Object.entries(expected)) expect(shop[key]).toEqual(value);
  });

  it('overlays the checkout rules and clamps the hold time', () => {
    const merged = mergeShopOrgSettings(
      { shop: { checkout: { requireCustomerPhone: true, holdBillMaxMinutes: 60 } } },
      { checkout: { holdBillMaxMinutes: 5000, allowNegativeStock: true, bogus: 1 } },
    );
    expect(shopOf(merged).checkout).toEqual({ requireCustomerPhone: true, holdBillMaxMinutes: 1440, allowNegativeStock: true });
  });

  it('overlays the administration policy, reminders and printers side by side', () => {
    const merged = mergeShopOrgSettings(
      {
        shop: {
          invoiceAdminPolicy: { allowEdit: true },
          paymentReminders: { enabled: true, daysBetweenReminders: 7 },
          printers: { receipt: { mode: 'direct', host: '10.0.0.5' }, label: { language: 'ZPL' } },
        },
      },
      {
        invoiceAdminPolicy: { editWindow: 'ALL' },
        paymentReminders: { daysBetweenReminders: 14 },
        printers: { receipt: { port: 9101 } },
      },
    );
    const shop = shopOf(merged);
    expect(shop.invoiceAdminPolicy).toEqual({ allowEdit: true, editWindow: 'all' });
    expect(shop.paymentReminders).toEqual({ enabled: true, daysBetweenReminders: 14 });
    expect(shop.printers).toEqual({ receipt: { mode: 'direct', host: '10.0.0.5', port: 9101 }, label: { language: 'ZPL' } });
  });

  it('keeps only the label switches of a barcode label patch', () => {
    const merged = mergeShopOrgSettings({}, { barcodeLabel: { small: { showPrice: false, junk: 'x' }, full: [], fullHeaderMode: 'logo' } });
    expect(shopOf(merged).barcodeLabel).toEqual({ small: { showPrice: false }, fullHeaderMode: 'logo' });
  });

  it('ignores keys the shop block does not know and tolerates a junk patch', () => {
    expect(mergeShopOrgSettings({ shop: { brandName: 'B' } }, { hacker: true })).toEqual({ shop: { brandName: 'B' } });
    expect(mergeShopOrgSettings(null, 'junk')).toEqual({ shop: {} });
  });
});
