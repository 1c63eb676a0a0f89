import { rupeesToPaise } from '@/foundation/money';
import { describe, expect, it } from 'vitest';
import type { CartLine } from '@/counter/cart';
import { parsePricingJson, priceCounterCart, storedInvoiceTotalRupees } from '@/counter/pricing';
import { buildDraftInvoice, type DraftInvoicePricing } from './buildDraftInvoice';
import { saleToShopInvoice } from './saleToShopInvoice';

const now = () => new Date('2025-04-01T10:00:00.000Z');
const template = { defaultTaxIncluded: false, useDecimalPlaces: true, discountBasis: 'subtotal' as const };

function line(id: string, priceRupees: number, extra: Partial<CartLine> = {}): CartLine {
  return { id, name: id, qty: 1, priceRupees, ...extra };
}

describe('buildDraftInvoice', () => {
  it('lays the counter pricing onto the sale lines and moves exchange-in lines aside', () => {
    const cart = [
      line('shirt', 1000, { size: 'L' }),
      line('__membership_upsell__', 499, { name: 'Yearly membership', skipBillDiscounts: true, itemKind: 'SERVICE' }),
      line('returned', 300, { lineRole: 'EXCHANGE_IN' }),
      line('socks', 100),
    ];
    const pricing = priceCounterCart({
      cart,
      invoiceKind: 'TAX',
      billTaxRatePercent: 5,
      template,
      manualDiscountMode: 'percent',
      manualDiscountPercent: 10,
    });
    const invoice = buildDraftInvoice({ cart, pricing, invoiceKind: 'TAX', manualDiscountMode: 'percent', manualDiscountPercent: 10, exchangeSourceBillNumber: ' INV-9 ', now });

    expect(invoice.items.map((i) => i.name)).toEqual(['shirt', 'Yearly membership', 'socks']);
    expect(invoice.items[1]?.skipBillDiscounts).toBe(true);
    expect(invoice.replacementItems?.map((i) => [i.name, i.lineRole])).toEqual([['returned', 'EXCHANGE_IN']]);
    expect(invoice.pricing.taxLines).toHaveLength(3);
    expect(invoice.pricing.lineDiscountRupees).toEqual([100, 0, 10]);
    // Lines 900, 499 and 90 after the 10 % (the fee takes none), each + 5 %: 1,563.45 → 1,563, less 300 taken back.
    expect(invoice).toMatchObject({
      billNumber: 'DRAFT',
      orgName: 'Shop',
      documentKind: 'EXCHANGE_INVOICE',
      exchangeSourceBillNumber: 'INV-9',
      originalBillNumber: 'INV-9',
      totalPaise: '126300',
      returnMeta: { returnValueRupees: 300, exchangeValueRupees: 1563, additionalPaidRupees: 1263, refundRupees: 0, netLabel: 'Total' },
      createdAt: '2025-04-01T10:00:00.000Z',
    });
    expect(invoice.pricing).toMatchObject({ discountPercent: 10, manualDiscountMode: 'percent', exchangeCreditRupees: 300 });
    expect(storedInvoiceTotalRupees(invoice.pricing)).toBe(1263);
  });

  it('charges nothing on a draft whose exchange credit exceeds the new items', () => {
    const cart = [line('new', 200), line('back', 500, { lineRole: 'EXCHANGE_IN' })];
    const invoice = buildDraftInvoice({ cart, now });
    expect(invoice.totalPaise).toBe('0');
    expect(invoice.returnMeta).toMatchObject({ returnValueRupees: 500, exchangeValueRupees: 200, additionalPaidRupees: 0 });
    expect(invoice.exchangeSourceBillNumber).toBeNull();
  });

  it('prices a cart at one rate without counter pricing, adding a membership fee and taking off points', () => {
    const invoice = buildDraftInvoice({
      cart: [line('a', 100, { qty: 2 })],
      taxRatePercent: 18,
      discountPercent: 10,
      manualDiscountMode: 'percent',
      manualDiscountPercent: 10,
      membershipFeeRupees: 499,
      loyaltyRedeemValueRupees: 50,
      walletPaymentRupees: 20,
      now,
    });
    // 200 − 10 % = 180, + 18 % = 212.40 → 212; + 499 fee − 50 points.
    expect(invoice.totalPaise).toBe('66100');
    expect(invoice.pricing).toMatchObject({
      subtotalRupees: 699,
      taxableRupees: 679,
      membershipEnrollmentFeeRupees: 499,
      loyaltyRedeemValueRupees: 50,
      walletPaymentRupees: 20,
      discountPercent: 10,
    });
    expect(invoice.pricing.afterCatalogDiscountRupees).toBeUndefined();
    expect(invoice.gstPaise).toBe('3240');
    expect(storedInvoiceTotalRupees(invoice.pricing)).toBe(661);
  });

  it('adds no fee when the cart already sells the membership', () => {
    const invoice = buildDraftInvoice({
      cart: [line('__membership_upsell__', 499, { skipBillDiscounts: true })],
      membershipFeeRupees: 499,
      now,
    });
    expect(invoice.totalPaise).toBe('49900');
    expect(invoice.pricing.membershipEnrollmentFeeRupees).toBeUndefined();
  });

  it('charges a counter record handed over without its total what the record adds up to', () => {
    const cart = [line('a', 100)];
    const record: DraftInvoicePricing = priceCounterCart({ cart, invoiceKind: 'TAX', billTaxRatePercent: 18, template });
    delete record.totalRupees;
    expect(buildDraftInvoice({ cart, pricing: record, now }).totalPaise).toBe('11800');
  });

  it('a retail draft carries no tax even with a rate given', () => {
    const invoice = buildDraftInvoice({ cart: [line('a', 100)], invoiceKind: 'RETAIL', taxRatePercent: 18, taxIncluded: true, now });
    expect(invoice).toMatchObject({ invoiceKind: 'RETAIL', gstPaise: '0', totalPaise: '10000' });
  });

  it.each([
    { name: 'a VPA and the QR on', input: { upiVpa: 'shop@okbank', upiPayeeName: ' Shree ' }, expected: [true, 'shop@okbank', 'Shree'] },
    { name: 'the QR turned off', input: { upiVpa: 'shop@okbank', showUpiQr: false }, expected: [undefined, undefined, undefined] },
    { name: 'no VPA', input: { upiVpa: '  ' }, expected: [undefined, undefined, undefined] },
  ])('carries the payment QR only with $name', ({ input, expected }) => {
    const invoice = buildDraftInvoice({ cart: [line('a', 10)], now, ...input });
    expect([invoice.showUpiQr, invoice.upiVpa, invoice.upiPayeeName]).toEqual(expected);
  });

  it('reprints a saved counter bill with the same total', () => {
    const cart = [line('a', 99.99, { hsnSac: '6109' }), line('b', 250)];
    const pricing = priceCounterCart({
      cart,
      invoiceKind: 'TAX',
      billTaxRatePercent: 18,
      template: { ...template, useDecimalPlaces: false },
      manualDiscountRupees: 20,
    });
    const draft = buildDraftInvoice({ cart, pricing, manualDiscountRupees: 20, now });
    const stored = saleToShopInvoice({
      itemsJson: draft.items,
      pricingJson: JSON.stringify(draft.pricing),
      totalPaise: draft.totalPaise,
    });
    // ₹20 off before tax: 5.71 and 14.29 off the lines, 94.28 + 16.97 + 235.71 + 42.43 = 389.39, charged as 389.
    expect(draft.totalPaise).toBe('38900');
    expect(stored.totalPaise).toBe('38900');
    expect(storedInvoiceTotalRupees(parsePricingJson(JSON.stringify(draft.pricing))!)).toBe(389);
  });
});

describe('exchange and wallet amounts on the draft', () => {
  const newShirt = { id: 'n', name: 'Shirt', qty: 1, priceRupees: 300 };
  const returned = { id: 'o', name: 'Jeans', qty: 1, priceRupees: 500, lineRole: 'EXCHANGE_IN' };

  it('money given back on an exchange is on the document: returned ₹500, new ₹300 refunds ₹200', () => {
    const invoice = buildDraftInvoice({ cart: [newShirt, returned], invoiceKind: 'RETAIL', now });
    const credit = 50000n;
    const items = 30000n;
    expect(invoice.totalPaise).toBe('0');
    expect(invoice.returnMeta).toMatchObject({
      returnValueRupees: Number(credit) / 100,
      exchangeValueRupees: Number(items) / 100,
      refundRupees: Number(credit - items) / 100,
      additionalPaidRupees: 0,
    });
  });

  it('the wallet is recorded at most at what the bill charges', () => {
    const invoice = buildDraftInvoice({ cart: [newShirt], invoiceKind: 'RETAIL', walletPaymentRupees: 500, now });
    expect(rupeesToPaise(invoice.pricing.walletPaymentRupees ?? 0)).toBe(30000n);
    const exchange = buildDraftInvoice({ cart: [newShirt, returned], invoiceKind: 'RETAIL', walletPaymentRupees: 100, now });
    expect(exchange.pricing.walletPaymentRupees).toBeUndefined();
  });
});
