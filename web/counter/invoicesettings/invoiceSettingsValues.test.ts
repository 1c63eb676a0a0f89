import { describe, expect, it } from 'vitest';
import { CHECKOUT_RULE_KEYS, SECRET_PLACEHOLDER } from '../settings';
import {
  checkoutPatchBody,
  copiesForSave,
  customFormatProblem,
  invoiceBlockForSave,
  invoiceFormValuesOf,
  numberingPreview,
  settingsPatchBody,
  terminalForSave,
  type InvoiceFormValues,
} from './invoiceSettingsValues';

const STORED = {
  shop: {
    billCashierCode: 'PV',
    taxBillNumberScheme: 'custom',
    taxBillNumberCustomFormat: '{STORE.2}-{SEQ}',
    defaultUpiQrLabel: 'Scan to pay',
    checkout: { holdBillMaxMinutes: 45, allowNegativeStock: true, requireCustomerAddress: true },
    invoiceAdminPolicy: { allowEdit: true, editWindow: 45 },
    invoice: { billPrefix: 'SS', phone: '9876543210' },
    taxInvoice: {
      displayName: 'Sharma Stores',
      gstin: '08AAACS1234A1Z5',
      paperSize: '80mm',
      defaultCopies: 2,
      showBarcode: false,
      paymentTerminal: { provider: 'pine_labs', enabled: true, bridgeUrl: 'http://127.0.0.1:9000', hasMerchantKey: true },
    },
  },
};

const values = (kind: 'TAX' | 'RETAIL' = 'TAX', settings: unknown = STORED) => invoiceFormValuesOf(settings, kind, 'Sharma Stores');
const edit = (change: Partial<InvoiceFormValues>, base = values()): InvoiceFormValues => ({ ...base, ...change });

describe('reading the page from the stored settings', () => {
  it('takes each field from the kind’s block over the plain block and the defaults', () => {
    const tax = values();
    expect(tax.texts).toMatchObject({ displayName: 'Sharma Stores', phone: '9876543210', storeCode: 'SS', headerTitle: 'Tax Invoice' });
    expect(tax).toMatchObject({
      registration: 'regular',
      paperSize: '80mm',
      margin: '0',
      copies: '2',
      numbering: { scheme: 'custom', reset: 'never' },
      customFormat: '{STORE.2}-{SEQ}',
      cashierCode: 'PV',
      qrLabel: 'Scan to pay',
      holdMinutes: '45',
      adminPolicy: { allowEdit: true, editWindow: 45, allowCustomDateAndSequence: false },
    });
    expect(tax.show.showBarcode).toBe(false);
    // Address required is off while the address is not collected, as the counter reads it.
    expect(tax.checkout).toMatchObject({ allowNegativeStock: true, requireCustomerAddress: false });
    // A stored key is never read into the form.
    expect(tax.terminal).toMatchObject({ provider: 'pine_labs', bridgeUrl: 'http://127.0.0.1:9000', merchantKey: '' });
  });

  it('gives a retail page its own title, roll and series', () => {
    const retail = values('RETAIL');
    expect(retail.texts.headerTitle).toBe('Retail Bill · Bill of Supply');
    expect(retail).toMatchObject({ paperSize: '80mm', taxIncluded: false, customFormat: '{STORE}-{SEQ}', numbering: { scheme: 'continuous', reset: 'fiscal_year' } });
  });
});

describe('the checkout request', () => {
  it.each([
    ['0', 1],
    ['abc', 30],
    ['', 30],
    ['90.4', 90],
    ['5000', 1440],
  ])('hold minutes %j are sent as %d', (typed, sent) => {
    expect(checkoutPatchBody(edit({ holdMinutes: typed })).holdBillMaxMinutes).toBe(sent);
  });

  it('sends all twelve rules, a dependent rule only with the rule it needs', () => {
    const base = values();
    const body = checkoutPatchBody(
      edit({ checkout: { ...base.checkout, collectCustomerAddress: false, requireCustomerAddress: true, allowGoodwillExchange: false, allowGoodwillExchangeOnTaxInvoices: true } }),
    );
    expect(Object.keys(body).sort()).toEqual([...CHECKOUT_RULE_KEYS].sort());
    expect(body).toMatchObject({ requireCustomerAddress: false, allowGoodwillExchangeOnTaxInvoices: false, allowNegativeStock: true });
    const on = checkoutPatchBody(edit({ checkout: { ...base.checkout, collectCustomerAddress: true, requireCustomerAddress: true } }));
    expect(on.requireCustomerAddress).toBe(true);
  });
});

describe('the settings request', () => {
  it('trims the texts, leaves empty ones out and normalises GSTIN, e-mail, IFSC and store code', () => {
    const base = values();
    const block = invoiceBlockForSave(
      edit({
        texts: { ...base.texts, displayName: '  Sharma Stores  ', address: '   ', gstin: ' 08aaacs1234a1z5 ', email: 'Shop@Example.COM', bankIfsc: 'sbin0001', storeCode: 'mb' },
      }),
      'TAX',
      { hasMerchantKey: false, hasBridgeApiKey: false },
    );
    expect(block).toMatchObject({ displayName: 'Sharma Stores', gstin: '08AAACS1234A1Z5', email: 'shop@example.com', bankIfsc: 'SBIN0001', storeCode: 'MB' });
    expect(block).not.toHaveProperty('address');
    expect(block).toMatchObject({ showBarcode: false, showLogo: true, paperSize: '80mm', defaultCopies: 2 });
  });

  it.each([
    ['9', 5],
    ['0', 1],
    ['2.6', 3],
    ['x', 1],
  ])('copies %j are saved as %d', (typed, saved) => expect(copiesForSave(typed)).toBe(saved));

  it('reads numbers: an empty tax rate is 0, and a retail bill never includes tax', () => {
    const retail = invoiceBlockForSave(edit({ taxRate: '', taxIncluded: true, staffTarget: '' }, values('RETAIL')), 'RETAIL', {
      hasMerchantKey: false,
      hasBridgeApiKey: false,
    });
    expect(retail).toMatchObject({ defaultTaxRatePercent: 0, defaultTaxIncluded: false, defaultStaffMonthlyTargetRupees: 0 });
  });

  it('carries the numbering, the QR label default and the cashier code only when given', () => {
    const body = settingsPatchBody(edit({ cashierCode: ' ', qrLabel: ' ', customFormat: ' {STORE}-{SEQ6} ' }), 'TAX', { hasMerchantKey: false, hasBridgeApiKey: false });
    expect(body).toMatchObject({ billNumberScheme: 'custom', continuousReset: 'never', billNumberCustomFormat: '{STORE}-{SEQ6}', defaultUpiQrLabel: 'Pay via this' });
    expect(body).not.toHaveProperty('billCashierCode');
    expect(body).not.toHaveProperty('printers');
    expect(settingsPatchBody(values(), 'TAX', { hasMerchantKey: false, hasBridgeApiKey: false }).billCashierCode).toBe('PV');
  });

  it.each([
    ['stored, none typed', true, '', SECRET_PLACEHOLDER],
    ['stored, retyped', true, 'k2', 'k2'],
    ['none stored, none typed', false, '', undefined],
  ])('merchant key %s', (_case, stored, typed, sent) => {
    const terminal = terminalForSave({ ...values().terminal, merchantKey: typed }, { hasMerchantKey: stored, hasBridgeApiKey: false });
    expect(terminal.merchantKey).toBe(sent);
    expect(terminal).not.toHaveProperty('bridgeApiKey');
  });

  it('keeps a machine without a provider switched off', () => {
    expect(terminalForSave({ ...values().terminal, provider: 'none', enabled: true }, { hasMerchantKey: false, hasBridgeApiKey: false }).enabled).toBe(false);
  });
});

describe('the number preview', () => {
  const date = new Date('2025-07-01T06:30:00Z');
  it.each([
    [{ scheme: 'custom', reset: 'never' }, '{STORE.2}-{SEQ}', 'BFX', 1, 'BF-0001'],
    [{ scheme: 'custom', reset: 'never' }, '{STORE}/{FY}/{SEQ6}', 'MB', 42, 'MB/25-26/000042'],
    [{ scheme: 'continuous', reset: 'fiscal_year' }, '', 'MB', 7, 'MB/25-26/0007'],
    [{ scheme: 'daily', reset: 'never' }, '', 'MB', 3, 'MB/20250701/0003'],
  ] as const)('%o with %j and store %s → %s', (numbering, format, store, sequence, expected) => {
    const base = values();
    expect(numberingPreview(edit({ numbering, customFormat: format, texts: { ...base.texts, storeCode: store } }), sequence, date)).toBe(expected);
  });

  it('asks a custom format for its sequence', () => {
    expect(customFormatProblem('{STORE}-{DATE}')).toBe('Custom format must include {SEQ} or {SEQ6}');
    expect(customFormatProblem('{store}-{seq6}')).toBeNull();
  });
});
