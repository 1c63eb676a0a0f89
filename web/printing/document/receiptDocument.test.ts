import { describe, expect, it } from 'vitest';
import { buildDraftInvoice, type ShopInvoice } from '@/counter/invoice';
import { resolveShopInvoiceTemplate } from '@/counter/settings';
import {
  aggregateGstByRateFromTaxLines,
  billNumberToBarcodeValue,
  buildGstA4Document,
  buildReceiptDocument,
  ensureReceiptTermsIncludeEoe,
  hasMultipleGstRates,
  receiptGstComponentLabel,
  receiptPrintIdentity,
  resolveBillBarcodeSeriesDigit,
  resolveLayoutProfile,
  resolvePaperLayout,
  rupeesInWords,
} from '@/printing';

const now = () => new Date('2025-06-01T10:00:00.000Z');
const settings = {
  shop: {
    taxInvoice: { gstin: '08ABCDE1234F1Z5', termsText: 'Goods once sold are not returned.', showBarcode: true },
    retailInvoice: {},
  },
};

function taxBill(extra: Partial<Parameters<typeof buildDraftInvoice>[0]> = {}): ShopInvoice {
  return buildDraftInvoice({
    cart: [{ id: 'shirt', name: 'Cotton  shirt', qty: 1, priceRupees: 100, hsnSac: '6205' }],
    taxRatePercent: 18,
    billNumber: 'INV/25-26/000018',
    orgName: 'Sharma Stores',
    now,
    ...extra,
  });
}

function documentOf(invoice: ShopInvoice, extra: Partial<Parameters<typeof buildReceiptDocument>[0]> = {}) {
  const template = resolveShopInvoiceTemplate('Sharma Stores', settings, invoice.invoiceKind);
  return buildReceiptDocument({ invoice, template, orgSettings: settings, ...extra });
}

const labels = (rows: { label: string }[] | null) => (rows ?? []).map((row) => row.label);

describe('bill barcode', () => {
  it.each([
    ['INV/25-26/000018', 'TAX', undefined, '102526000018'],
    ['INV/25-26/000018', 'RETAIL', undefined, '012526000018'],
    ['INV/25-26/000018', 'TAX', 12, '902526000018'],
    ['R-7', 'RETAIL', 0, '000000000007'],
  ] as const)('%s on a %s bill with digit %s reads %s', (number, kind, digit, value) => {
    expect(billNumberToBarcodeValue(number, { invoiceKind: kind, seriesDigit: digit })).toBe(value);
  });

  it('takes the series digit from the shop settings, its integer part clamped', () => {
    expect(resolveBillBarcodeSeriesDigit({ shop: { billBarcodeSeriesDigit: 12 } })).toBe(9);
    expect(resolveBillBarcodeSeriesDigit({ shop: { invoice: { billBarcodeSeriesDigit: 3.8 } } })).toBe(3);
    expect(resolveBillBarcodeSeriesDigit({})).toBe(1);
  });
});

describe('receipt texts', () => {
  it('writes rupees in words with Indian grouping', () => {
    expect(rupeesInWords(10005250.5)).toBe('Rupees One Crore Five Thousand Two Hundred Fifty and Fifty Paise Only');
    expect(rupeesInWords(0)).toBe('Rupees Zero Only');
    expect(rupeesInWords(118)).toBe('Rupees One Hundred Eighteen Only');
    expect(rupeesInWords(12_34_567.05)).toBe('Rupees Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven and Five Paise Only');
  });

  it.each([
    ['No returns.', 'No returns. E. & O.E.'],
    ['No returns. E. & O.E.', 'No returns. E. & O.E.'],
    ['No returns. E&OE', 'No returns. E&OE'],
    ['No returns. e . & o . e .', 'No returns. e . & o . e .'],
    ['  ', 'Subject to local jurisdiction. E. & O.E.'],
    [null, 'Subject to local jurisdiction. E. & O.E.'],
  ])('terms %j end as %j', (terms, expected) => {
    expect(ensureReceiptTermsIncludeEoe(terms)).toBe(expected);
  });

  it('labels tax parts with the rate on single-rate bills only', () => {
    expect(receiptGstComponentLabel('CGST', 18, false, true)).toBe('CGST (9.00%)');
    expect(receiptGstComponentLabel('CGST', 18, true, true)).toBe('CGST (9.00%) incl.');
    expect(receiptGstComponentLabel('IGST', 12, false, true)).toBe('IGST (12.00%)');
    expect(receiptGstComponentLabel('SGST', 18, false, false)).toBe('SGST');
    const lines = [5, 18, 18, 0].map((rate) => ({
      hsnSac: '', qty: 1, taxableRupees: 100, taxRatePercent: rate, gstRupees: rate, cgstRupees: rate / 2, sgstRupees: rate / 2, igstRupees: 0,
    }));
    expect(hasMultipleGstRates(lines)).toBe(true);
    expect(aggregateGstByRateFromTaxLines(lines).map((g) => [g.ratePercent, g.taxableRupees, g.gstRupees])).toEqual([
      [5, 100, 5],
      [18, 200, 36],
    ]);
  });
});

describe('paper layouts', () => {
  it('sizes each paper', () => {
    expect(resolveLayoutProfile('58mm', 0)).toMatchObject({ widthMm: 58, safeInsetMm: 3, barcodeHeightPx: 36, maxWidthDots: 384 });
    expect(resolveLayoutProfile('A4', 10)).toMatchObject({ widthMm: 190, safeInsetMm: 0, compact: false, maxWidthDots: 1519 });
    expect(resolvePaperLayout('A4_HALF', 10)).toMatchObject({ pageSize: '148mm 210mm', width: '190mm', safeInsetMm: 3 });
    expect(resolvePaperLayout('letter', 0)).toMatchObject({ pageSize: '80mm auto', width: '80mm' });
    expect(resolvePaperLayout('A4', 40).widthMm).toBe(160);
  });

  it('names a preview by kind, number and total', () => {
    expect(receiptPrintIdentity({ invoiceKind: 'RETAIL', billNumber: 'DRAFT', totalPaise: '' })).toBe('RETAIL:draft:0');
    expect(receiptPrintIdentity({ invoiceKind: 'TAX', billNumber: 'INV/1', totalPaise: '11800' })).toBe('TAX:INV/1:11800');
  });
});

describe('buildReceiptDocument', () => {
  it('lays out a tax bill with its tax rows, barcode and terms', () => {
    const doc = documentOf(taxBill());
    expect(doc).toMatchObject({ documentTitle: 'Tax Invoice', documentNumberLabel: 'Bill #', gstin: '08ABCDE1234F1Z5' });
    expect(doc.lineItems[0]).toMatchObject({ name: 'Cotton shirt', qty: '1', rate: '₹100.00', gstRatePercent: 18, amount: '₹100.00' });
    expect(labels(doc.totals)).toEqual(['Subtotal', 'Taxable value', 'CGST (9.00%)', 'SGST (9.00%)', 'Total']);
    expect(doc.totals.at(-1)).toMatchObject({ value: '₹118.00', bold: true });
    expect(doc.barcode).toEqual({ value: '102526000018', displayNumber: 'INV/25-26/000018', heightPx: 40 });
    expect(doc.termsText).toBe('Goods once sold are not returned. E. & O.E.');
  });

  it('gives retail bills no GSTIN and no tax rows', () => {
    const doc = documentOf(taxBill({ invoiceKind: 'RETAIL', taxRatePercent: 0 }));
    expect(doc).toMatchObject({ documentTitle: 'Retail Bill · Bill of Supply', documentNumberLabel: 'NO.', gstin: null });
    expect(labels(doc.totals)).toEqual(['Subtotal', 'Total']);
    expect(doc.barcode?.value).toBe('012526000018');
  });

  it('titles credit notes and exchange invoices', () => {
    const bill = taxBill();
    expect(documentOf({ ...bill, documentKind: 'CREDIT_NOTE' })).toMatchObject({ documentTitle: 'Credit Note', documentNumberLabel: 'Return', isReturnDoc: true });
    expect(documentOf({ ...bill, documentKind: 'EXCHANGE_INVOICE' }).documentTitle).toBe('Exchange Invoice');
  });

  it('shows bare part names when the bill mixes rates', () => {
    const invoice = buildDraftInvoice({
      cart: [
        { id: 'a', name: 'Rice', qty: 1, priceRupees: 100 },
        { id: 'b', name: 'Soap', qty: 1, priceRupees: 100 },
      ],
      pricing: undefined,
      billNumber: 'INV/25-26/000019',
      now,
    });
    const pricing = { ...invoice.pricing, taxLines: [
      { hsnSac: '', qty: 1, taxableRupees: 100, taxRatePercent: 5, gstRupees: 5, cgstRupees: 2.5, sgstRupees: 2.5, igstRupees: 0 },
      { hsnSac: '', qty: 1, taxableRupees: 100, taxRatePercent: 18, gstRupees: 18, cgstRupees: 9, sgstRupees: 9, igstRupees: 0 },
    ], gstRupees: 23, cgstRupees: 11.5, sgstRupees: 11.5, taxableRupees: 200, subtotalRupees: 200 };
    const doc = documentOf({ ...invoice, pricing, totalPaise: '22300' });
    expect(labels(doc.totals)).toEqual(['Subtotal', 'Taxable value', 'CGST', 'SGST', 'CGST', 'SGST', 'Total']);
  });

  it('reads cash change or the balance due', () => {
    const bill = { ...taxBill(), paymentMethod: 'CASH' as const };
    expect(documentOf(bill, { cashTender: { receivedRupees: 200, changeRupees: 82 } }).cashTender).toEqual({
      received: '₹200.00', change: '₹82.00', changeLabel: 'Change',
    });
    expect(documentOf(bill, { cashTender: { receivedRupees: 100, balanceDueRupees: 18 } }).cashTender?.changeLabel).toBe('Balance due');
    expect(documentOf(bill, { cashTender: { receivedRupees: 118, changeRupees: 0 } }).cashTender).toBeNull();
  });

  it('takes discounts off with a minus sign', () => {
    const doc = documentOf(taxBill({ manualDiscountRupees: 10, discountRupees: 10, manualDiscountMode: 'rupees' }));
    const discount = doc.totals.find((row) => row.label.startsWith('Extra discount'));
    expect(discount?.value).toBe('\u2212 ₹10.00');
  });

  it('asks the payment QR for what is left after the wallet', () => {
    const bill = taxBill({ paymentMethod: 'UPI' });
    const invoice: ShopInvoice = { ...bill, upiVpa: 'sharmastores@okaxis', pricing: { ...bill.pricing, walletPaymentRupees: 18 } };
    const doc = documentOf(invoice);
    expect(doc.totals.slice(-3)).toEqual([
      { label: 'Total', value: '₹118.00', bold: true, className: 'invoice-total' },
      { label: 'Wallet', value: '\u2212 ₹18.00' },
      { label: 'Amount due', value: '₹100.00', bold: true, className: 'invoice-amount-due' },
    ]);
    expect(doc.upiQr).toMatchObject({ vpa: 'sharmastores@okaxis', amountText: '₹100.00', sizePx: 96, label: 'Pay via this' });
    expect(doc.upiQr?.uri).toBe('upi://pay?pa=sharmastores@okaxis&pn=Sharma%20Stores&am=100.00&cu=INR&tn=INV%2F25-26%2F000018');
    expect(documentOf({ ...invoice, documentKind: 'CREDIT_NOTE' }).upiQr).toBeNull();
  });
});

describe('the printed date and time', () => {
  // A bill made at half past midnight in the shop is still that day's bill, whatever zone the counter PC keeps.
  const lateNight = () => new Date('2026-12-16T19:00:00.000Z');

  it.each([
    ['the shop zone by default', undefined, /17 Dec 2026/, /12:30\s*am/i],
    ['an organisation zone when given', 'UTC', /16 Dec 2026/, /07:00\s*pm/i],
    ['the shop zone when the given one is unknown', 'Mars/Olympus', /17 Dec 2026/, /12:30\s*am/i],
  ])('a receipt prints %s', (_case, timeZone, day, time) => {
    const doc = documentOf(taxBill({ now: lateNight }), { timeZone });
    const date = doc.metaRows?.find((row) => row.label === 'Date')?.value ?? '';
    expect(date).toMatch(day);
    expect(date).toMatch(time);
  });

  it.each([
    ['shows the logo it is given', true, 'https://cloud.example/brand/logo.png?a=1&b="2"', '<img class="logo invoice-logo" src="https://cloud.example/brand/logo.png?a=1&amp;b=&quot;2&quot;"'],
    ['leaves the logo out when the shop turned it off', false, 'https://cloud.example/brand/logo.png', null],
    ['leaves the logo out when there is none', true, null, null],
  ])('an A4 tax invoice %s', (_case, showLogo, logoUrl, expected) => {
    const invoice = taxBill({ now: lateNight });
    const template = { ...resolveShopInvoiceTemplate('Sharma Stores', settings, invoice.invoiceKind), showLogo, logoUrl };
    const html = buildGstA4Document({ invoice, template }).bodyHtml;
    if (expected) expect(html.indexOf(expected)).toBeLessThan(html.indexOf('TAX INVOICE'));
    if (expected) expect(html).toContain(expected);
    else expect(html).not.toContain('<img');
  });

  it('an A4 bill is dated on the shop day', () => {
    const invoice = taxBill({ now: lateNight });
    const template = resolveShopInvoiceTemplate('Sharma Stores', settings, invoice.invoiceKind);
    expect(buildGstA4Document({ invoice, template }).bodyHtml).toContain('17/12/2026');
  });
});
