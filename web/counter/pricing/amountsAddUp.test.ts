/**
 * Bills whose printed, stored and refunded amounts must add up, each worked
 * against a reckoning of its own in whole paise (big integers).
 */
import { describe, expect, it } from 'vitest';
import { rupeesToPaise } from '@/foundation/money';
import { computeOfflineMembershipPreview } from '@/customers/membership';
import { computeCounterBillPricing, type CounterBillPricingInput } from './computeCounterBillPricing';
import { computeInvoicePricing, MANUAL_GST_TOO_LARGE_TEXT } from './computeInvoicePricing';
import { parsePricingJson } from './parsePricingJson';
import { priceCounterCart } from './priceCounterCart';
import { computeCounterAmountDue } from './counterAmountDue';
import { reconcileStoredPricingWithInvoiceLines } from './reconcileStoredPricing';
import { storedInvoiceTotalRupees } from './storedInvoiceTotal';
import { divHalfUp } from './counterPricingOracle.testkit';
import type { BillPricingLine } from './pricingTypes';

const paise = (rupees: number) => rupeesToPaise(rupees);
const sumPaise = (values: readonly number[]) => values.reduce((a, v) => a + paise(v), 0n);
/** p × rate (in hundredths of a percent) / 100, half up, in paise. */
const taxOn = (p: bigint, rateCenti: bigint) => divHalfUp(p * rateCenti, 10000n);

function line(priceRupees: number, extra: Partial<BillPricingLine> = {}): BillPricingLine {
  return { qty: 1, priceRupees, catalogDiscountRupees: 0, gstRatePercent: 18, hsnSac: null, inventoryItemId: null, skipBillDiscounts: false, ...extra };
}
const price = (lines: BillPricingLine[], extra: Partial<CounterBillPricingInput> = {}) =>
  computeCounterBillPricing({ lines, invoiceKind: 'TAX', ...extra });

describe('a spread never gives more than its discount', () => {
  it('10 % over [33.33, 33.33, a free gift] takes 6.67', () => {
    const p = price([line(33.33), line(33.33), line(0)], { manualDiscountMode: 'percent', manualDiscountPercent: 10 });
    const asked = divHalfUp((3333n + 3333n) * 1000n, 10000n);
    expect(asked).toBe(667n);
    expect(sumPaise(p.lines.map((l) => l.storeLineDiscountRupees))).toBe(asked);
    expect(paise(p.storeDiscountRupees ?? 0)).toBe(asked);
    expect(p.lines.every((l) => l.storeLineDiscountRupees >= 0 && l.storeLineDiscountRupees <= l.afterCatalogLineRupees)).toBe(true);
  });

  it('a 0.5 % membership discount on ten ₹1 lines takes 5 paise', () => {
    const preview = computeOfflineMembershipPreview(
      { membership: { status: 'ACTIVE', rulesSnapshot: { discountKind: 'PERCENT_DISCOUNT', discountPercentBasisPoints: 50, benefitScope: 'ENTIRE_BILL' } } },
      Array.from({ length: 10 }, () => ({ qty: 1, priceRupees: 1 })),
    );
    const asked = divHalfUp(1000n * 50n, 10000n);
    expect(asked).toBe(5n);
    expect(paise(preview.membershipDiscountRupees)).toBe(asked);
    expect(sumPaise(preview.lineDiscountRupees)).toBe(asked);
  });
});


describe('the bill’s tax split is the sum of its lines’ splits', () => {
  it('6 × ₹10.25 at 18 % prints columns that add up', () => {
    const p = price(Array.from({ length: 6 }, () => line(10.25)));
    const lineTax = taxOn(1025n, 1800n);
    const central = divHalfUp(lineTax, 2n);
    expect([paise(p.cgstRupees), paise(p.sgstRupees), paise(p.gstRupees)]).toEqual([6n * central, 6n * (lineTax - central), 6n * lineTax]);
    expect(sumPaise(p.taxLines?.map((t) => t.cgstRupees) ?? [])).toBe(paise(p.cgstRupees));
    expect(sumPaise(p.taxLines?.map((t) => t.sgstRupees) ?? [])).toBe(paise(p.sgstRupees));
  });
});

describe('negative quantities and prices are floored', () => {
  it.each([
    { name: 'a qty −1 line', lines: [line(100), line(100, { qty: -1 })] },
    { name: 'a price −100 line', lines: [line(100), line(-100)] },
  ])('$name never lowers the bill', ({ lines }) => {
    const p = price(lines, { useDecimalPlaces: true });
    const expected = 10000n + taxOn(10000n, 1800n);
    expect(paise(p.totalRupees)).toBe(expected);
    expect(paise(p.subtotalBeforeDiscountRupees ?? 0)).toBe(10000n);
    expect(p.lines.every((l) => l.grossLineRupees >= 0 && l.payAmountRupees >= 0)).toBe(true);
  });
});

describe('a rupee discount lowers the taxable value', () => {
  it('₹118 off ₹1,000 + 18 % comes off before tax', () => {
    const p = price([line(1000)], { manualDiscountMode: 'rupees', manualDiscountRupees: 118 });
    const taxable = 100000n - 11800n;
    const tax = taxOn(taxable, 1800n);
    expect([paise(p.taxableRupees), paise(p.gstRupees), paise(p.storeDiscountRupees ?? 0)]).toEqual([taxable, tax, 11800n]);
    expect(paise(p.totalRupees)).toBe(((taxable + tax) / 100n) * 100n);
    expect(paise(p.totalRupees - p.roundOffRupees)).toBe(paise(p.taxableRupees + p.gstRupees));
    expect(p.lineDiscountRupees).toEqual([118]);
  });

  it('₹118 off ₹1,180 with tax included leaves 1,062 = 900 + 162', () => {
    const p = price([line(1180)], { manualDiscountMode: 'rupees', manualDiscountRupees: 118, taxIncluded: true });
    const net = 118000n - 11800n;
    const taxable = divHalfUp(net * 10000n, 11800n);
    expect([paise(p.taxableRupees), paise(p.gstRupees), paise(p.totalRupees)]).toEqual([taxable, net - taxable, net]);
  });

  it('a discount larger than the bill is recorded as the bill, with no round-off', () => {
    const p = price([line(118)], { manualDiscountMode: 'rupees', manualDiscountRupees: 150.3, taxIncluded: true });
    expect([paise(p.totalRupees), paise(p.roundOffRupees), paise(p.storeDiscountRupees ?? 0), paise(p.discountRupees)]).toEqual([0n, 0n, 11800n, 11800n]);
    expect([p.taxableRupees, p.gstRupees]).toEqual([0, 0]);
  });

  it('a hand-typed tax larger than a tax-included price is refused', () => {
    expect(() => computeInvoicePricing({ items: [{ qty: 1, priceRupees: 100 }], taxIncluded: true, manualGstRupees: 120 })).toThrow(MANUAL_GST_TOO_LARGE_TEXT);
    expect(computeInvoicePricing({ items: [{ qty: 1, priceRupees: 100 }], taxIncluded: true, manualGstRupees: 18 }).taxableRupees).toBe(82);
  });

  it('an older record whose rupee discount came off after tax still reads as charged', () => {
    const old = parsePricingJson({ subtotalRupees: 100, afterCatalogDiscountRupees: 100, taxableRupees: 100, gstRupees: 18, storeDiscountRupees: 18, manualDiscountMode: 'rupees', taxLines: [] });
    expect(old && storedInvoiceTotalRupees(old)).toBe(100);
  });
});

describe('weighed goods are not "missing lines"', () => {
  const cart = Array.from({ length: 8 }, (_, i) => ({ id: `l${i}`, name: 'Rice', qty: 0.125, priceRupees: 10.99 }));
  const linePaise = divHalfUp(125n * 1099n, 1000n);

  it.each([true, false])('8 × 0.125 kg × ₹10.99 at 5 %% (tax included: %s) charges what its lines add up to', (included) => {
    const p = priceCounterCart({
      cart,
      invoiceKind: 'TAX',
      billTaxRatePercent: 5,
      template: { defaultTaxIncluded: included, useDecimalPlaces: true, discountBasis: 'subtotal' },
    });
    const pay = included ? linePaise : linePaise + taxOn(linePaise, 500n);
    expect(paise(p.subtotalBeforeDiscountRupees ?? 0)).toBe(8n * linePaise);
    expect(paise(p.totalRupees)).toBe(((8n * pay) / 100n) * 100n);
    expect(paise(p.totalRupees - p.roundOffRupees)).toBe(sumPaise(p.lines.map((l) => l.payAmountRupees)));
  });

  it('a reprint of such a bill invents no membership fee', () => {
    const stored = parsePricingJson({ subtotalRupees: 10.96, subtotalBeforeDiscountRupees: 10.96, afterCatalogDiscountRupees: 10.96, taxableRupees: 10.44, gstRupees: 0.52 });
    const reconciled = reconcileStoredPricingWithInvoiceLines(stored!, cart, '1000');
    expect(reconciled.membershipEnrollmentFeeRupees).toBeUndefined();
    expect(reconciled.taxableRupees).toBe(10.44);
  });
});

describe('the wallet never pays more than the bill', () => {
  const newShirt = { id: 'n', name: 'Shirt', qty: 1, priceRupees: 300 };
  const returned = { id: 'o', name: 'Jeans', qty: 1, priceRupees: 500, lineRole: 'EXCHANGE_IN' };

  it('₹100 of wallet on a −₹200 exchange pays nothing: ₹200 is still due back', () => {
    const due = computeCounterAmountDue({ totalRupees: 300, cart: [newShirt, returned], walletPaymentRupees: 100 });
    expect([paise(due.billTotalRupees), paise(due.tenderDueRupees), paise(due.walletPaymentRupees)]).toEqual([30000n - 50000n, 30000n - 50000n, 0n]);
  });

  it('₹500 of wallet on a ₹300 bill is recorded as ₹300', () => {
    const p = priceCounterCart({
      cart: [newShirt],
      invoiceKind: 'RETAIL',
      template: { defaultTaxIncluded: false, useDecimalPlaces: true, discountBasis: 'subtotal' },
      walletPaymentRupees: 500,
    });
    expect(paise(p.walletPaymentRupees ?? 0)).toBe(30000n);
    expect(paise(computeCounterAmountDue({ totalRupees: p.totalRupees, cart: [newShirt], walletPaymentRupees: 500 }).tenderDueRupees)).toBe(0n);
  });
});
