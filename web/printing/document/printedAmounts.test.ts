/**
 * Receipts, reprints and exchange bills whose printed amounts must add up,
 * each worked against a reckoning of its own in whole paise (big integers).
 */
import { describe, expect, it } from 'vitest';
import { rupeesToPaise } from '@/foundation/money';
import { buildDraftInvoice, saleToShopInvoice, type DraftInvoiceCartLine, type ShopInvoice } from '@/counter/invoice';

type CartLine = DraftInvoiceCartLine & { id: string };
import { isProductCartLine, priceCounterCart } from '@/counter/pricing';
import { resolveShopInvoiceTemplate } from '@/counter/settings';
import { MEMBERSHIP_UPSELL_LINE_ID } from '@/customers/membership';
import { buildGstA4Document, buildReceiptDocument, invoiceUpiPayAmountRupees, receiptBillTotalRupees } from '@/printing';

const now = () => new Date('2026-06-01T10:00:00.000Z');
const settings = (useDecimalPlaces: boolean) => ({ shop: { taxInvoice: { gstin: '08AAKFS4321M1ZV', useDecimalPlaces }, retailInvoice: { useDecimalPlaces } } });
const half = (n: bigint, d: bigint) => (2n * n + d) / (2n * d);
const taxOn = (p: bigint, rateCenti: bigint) => half(p * rateCenti, 10000n);
/** "₹1,234.50" → 123450n; "₹1,235" → 123500n. */
const printedPaise = (text: string) => rupeesToPaise(text.replace(/[^\d.-]/g, ''));

function templateOf(kind: 'TAX' | 'RETAIL', decimals = true) {
  return resolveShopInvoiceTemplate('Sharma Stores', settings(decimals), kind);
}

function priced(cart: CartLine[], opts: { rate?: number; included?: boolean; decimals?: boolean; kind?: 'TAX' | 'RETAIL' } = {}) {
  return priceCounterCart({
    cart,
    invoiceKind: opts.kind ?? 'TAX',
    billTaxRatePercent: opts.rate ?? 18,
    template: { defaultTaxIncluded: opts.included ?? false, useDecimalPlaces: opts.decimals ?? true, discountBasis: 'subtotal' },
  });
}

/** The bill as the cloud or the device stores it: the product lines as items, the counter's record and total. */
function storedSale(cart: CartLine[], pricing: ReturnType<typeof priced>, totalPaise = pricing.totalPaise) {
  return {
    id: 'sale-1',
    billNumber: 'MAIN/26-27/0007',
    invoiceKind: 'TAX',
    itemsJson: cart.filter(isProductCartLine).map(({ name, qty, priceRupees }) => ({ name, qty, priceRupees })),
    pricingJson: JSON.stringify(pricing),
    totalPaise,
    createdAt: now().toISOString(),
  };
}

function documentOf(invoice: ShopInvoice, decimals = true) {
  return buildReceiptDocument({ invoice, template: templateOf(invoice.invoiceKind, decimals), orgSettings: settings(decimals) });
}

const totalRow = (doc: ReturnType<typeof documentOf>) => doc.totals.find((row) => row.label === 'Total')?.value ?? '';

const membership: CartLine = { id: MEMBERSHIP_UPSELL_LINE_ID, name: 'Yearly membership', qty: 1, priceRupees: 500, skipBillDiscounts: true, itemKind: 'SERVICE' };
const shirt: CartLine = { id: 'shirt', name: 'Shirt', qty: 1, priceRupees: 200 };
const cap: CartLine = { id: 'cap', name: 'Cap', qty: 2, priceRupees: 50 };

describe('each line keeps its own amount on reprints', () => {
  it('[membership ₹500, shirt ₹200, cap 2 × ₹50] at 18 % on top reprints 590, 236, 118', () => {
    const cart = [membership, shirt, cap];
    const pricing = priced(cart);
    const expected = [50000n, 20000n, 10000n].map((p) => p + taxOn(p, 1800n));
    const doc = documentOf(saleToShopInvoice(storedSale(cart, pricing)));
    expect(doc.lineItems.map((l) => printedPaise(l.amount))).toEqual(expected);
    expect(printedPaise(totalRow(doc))).toBe(expected.reduce((a, b) => a + b, 0n));
  });

  it('lines without bill discounts show their tax: [118, 236, 590] adds up to 944', () => {
    const cart: CartLine[] = [
      { id: 'a', name: 'Gift wrap', qty: 1, priceRupees: 100, skipBillDiscounts: true },
      { id: 'b', name: 'Belt', qty: 1, priceRupees: 200 },
      membership,
    ];
    const pricing = priced(cart);
    const expected = [10000n, 20000n, 50000n].map((p) => p + taxOn(p, 1800n));
    for (const invoice of [buildDraftInvoice({ cart, pricing, now }), saleToShopInvoice(storedSale(cart, pricing))]) {
      const doc = documentOf(invoice);
      expect(doc.lineItems.map((l) => printedPaise(l.amount))).toEqual(expected);
      expect(printedPaise(totalRow(doc))).toBe(94400n);
    }
  });
});

describe('an exchange prints what it charged', () => {
  it('a ₹999 shirt for a ₹999 shirt charges and prints 0, and the QR asks for nothing', () => {
    const cart: CartLine[] = [
      { id: 'new', name: 'Shirt M', qty: 1, priceRupees: 999 },
      { id: 'old', name: 'Shirt L', qty: 1, priceRupees: 999, lineRole: 'EXCHANGE_IN' },
    ];
    const pricing = priced(cart, { included: true });
    const invoice = buildDraftInvoice({ cart, pricing, now, upiVpa: 'sharma@okbank' });
    expect(invoice.totalPaise).toBe('0');
    expect(receiptBillTotalRupees(invoice)).toBe(0);
    expect(invoiceUpiPayAmountRupees(invoice)).toBe(0);
    expect(printedPaise(totalRow(documentOf(invoice)))).toBe(0n);
  });

  it('a bill without a stored total still prints what its lines add up to', () => {
    const cart = [shirt];
    const pricing = priced(cart, { included: true });
    const invoice = { ...buildDraftInvoice({ cart, pricing, now }), pricing: { subtotalRupees: 0, discountRupees: 0, discountPercent: 0, discountBasis: 'subtotal' as const, taxableRupees: 0, gstRupees: 0, cgstRupees: 0, sgstRupees: 0, igstRupees: 0, taxIncluded: true, taxRatePercent: 0, roundOffRupees: 0 }, totalPaise: '' };
    expect(receiptBillTotalRupees(invoice)).toBe(200);
  });
});

describe('the stored total wins over the quote’s tolerance', () => {
  it('charged ₹118.02 reprints 118.02', () => {
    const cart: CartLine[] = [{ id: 'soap', name: 'Soap', qty: 1, priceRupees: 118 }];
    const pricing = priced(cart, { included: true });
    const invoice = saleToShopInvoice(storedSale(cart, pricing, '11802'));
    expect(invoice.totalPaise).toBe('11802');
    expect(printedPaise(totalRow(documentOf(invoice)))).toBe(11802n);
  });
});

describe('whole-rupee bills print parts that add up', () => {
  it('GST of ₹19 prints as CGST ₹10 + SGST ₹9 beside a taxable value that adds up to the total', () => {
    const cart: CartLine[] = [{ id: 'a', name: 'Jacket', qty: 1, priceRupees: 105.56 }];
    const pricing = priced(cart, { decimals: false });
    expect(pricing.gstRupees).toBe(19);
    const doc = documentOf(buildDraftInvoice({ cart, pricing, now }), false);
    const rows = Object.fromEntries(doc.totals.map((row) => [row.label.replace(/ \(.*\)/, ''), printedPaise(row.value)]));
    expect((rows.CGST ?? 0n) + (rows.SGST ?? 0n)).toBe(1900n);
    expect((rows['Taxable value'] ?? 0n) + (rows.CGST ?? 0n) + (rows.SGST ?? 0n)).toBe(rows.Total);
  });

  it('two lines of ₹10.50 print as 11 + 10 above ₹21', () => {
    const cart: CartLine[] = [
      { id: 'a', name: 'Pen', qty: 1, priceRupees: 10.5 },
      { id: 'b', name: 'Pencil', qty: 1, priceRupees: 10.5 },
    ];
    const pricing = priced(cart, { kind: 'RETAIL', decimals: false });
    const doc = documentOf(buildDraftInvoice({ cart, pricing, now, invoiceKind: 'RETAIL' }), false);
    expect(doc.lineItems.map((l) => printedPaise(l.amount))).toEqual([1100n, 1000n]);
    expect(printedPaise(totalRow(doc))).toBe(2100n);
  });
});

describe('a line whose tax makes up its discount', () => {
  it('₹118 at 18 % on top with 15.25 % off prints what it pays, 118, not 100', () => {
    const cart: CartLine[] = [{ id: 'a', name: 'Cap', qty: 1, priceRupees: 118 }];
    const pricing = priceCounterCart({
      cart,
      invoiceKind: 'TAX',
      billTaxRatePercent: 18,
      template: { defaultTaxIncluded: false, useDecimalPlaces: true, discountBasis: 'subtotal' },
      manualDiscountMode: 'percent',
      manualDiscountPercent: 15.25,
    });
    const net = 11800n - half(11800n * 1525n, 10000n);
    const doc = documentOf(buildDraftInvoice({ cart, pricing, now }));
    expect(doc.lineItems.map((l) => printedPaise(l.amount))).toEqual([net + taxOn(net, 1800n)]);
  });
});

describe('the A4 bill adds up as the receipt does', () => {
  it('a rupee discount inside the taxable value is not taken off again, and the stored total is the grand total', () => {
    const cart: CartLine[] = [{ id: 'a', name: 'Blazer', qty: 1, priceRupees: 1000 }];
    const pricing = priceCounterCart({
      cart,
      invoiceKind: 'TAX',
      billTaxRatePercent: 18,
      template: { defaultTaxIncluded: false, useDecimalPlaces: true, discountBasis: 'subtotal' },
      manualDiscountMode: 'rupees',
      manualDiscountRupees: 118,
    });
    const invoice = buildDraftInvoice({ cart, pricing, now });
    const a4 = buildGstA4Document({ invoice, template: templateOf('TAX') });
    const taxable = 100000n - 11800n;
    expect(rupeesToPaise(a4.grandTotalRupees)).toBe(((taxable + taxOn(taxable, 1800n)) / 100n) * 100n);
    expect(a4.html).not.toContain('>Less<');
    const quoted = saleToShopInvoice(storedSale([{ id: 's', name: 'Soap', qty: 1, priceRupees: 118 }], priced([{ id: 's', name: 'Soap', qty: 1, priceRupees: 118 }], { included: true }), '11802'));
    expect(buildGstA4Document({ invoice: quoted, template: templateOf('TAX') }).grandTotalRupees).toBe(118.02);
  });
});
