import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { rupeesToPaise } from '@/foundation/money';
import { buildDraftInvoice, saleToShopInvoice, type ShopInvoice } from '@/counter/invoice';
import { isProductCartLine, priceCounterCart } from '@/counter/pricing';
import { counterBillArb, PROPERTY_TIMEOUT_MS, propertyRuns, type GeneratedBill } from '@/counter/pricing/counterCarts.testkit';
import { resolveShopInvoiceTemplate } from '@/counter/settings';
import { buildReceiptDocument } from '@/printing';

const now = () => new Date('2026-06-01T10:00:00.000Z');
const printedPaise = (text: string) => rupeesToPaise(text.replace(/[^\d.]/g, '') || '0');
const sum = (values: readonly bigint[]) => values.reduce((a, b) => a + b, 0n);
const TAX_COLUMN = /^(CGST|SGST|IGST|GST)\b/;

function invoicesOf(bill: GeneratedBill) {
  const pricing = priceCounterCart(bill.pricing);
  const kind = bill.pricing.invoiceKind;
  const draft = buildDraftInvoice({ cart: bill.cart, pricing, invoiceKind: kind, billNumber: 'MAIN/26-27/0001', now });
  const reprint = saleToShopInvoice({
    id: 'sale-1',
    billNumber: 'MAIN/26-27/0001',
    invoiceKind: kind,
    itemsJson: bill.cart
      .filter(isProductCartLine)
      .map(({ name, qty, priceRupees, inventoryItemId, skipBillDiscounts }) => ({ name, qty, priceRupees, inventoryItemId, ...(skipBillDiscounts ? { skipBillDiscounts } : {}) })),
    pricingJson: JSON.stringify(pricing),
    totalPaise: pricing.totalPaise,
    createdAt: now().toISOString(),
  });
  return { pricing, draft, reprint };
}

function checkDocument(invoice: ShopInvoice, bill: GeneratedBill, chargedPaise: bigint) {
  const decimals = bill.pricing.template.useDecimalPlaces;
  const settings = { shop: { taxInvoice: { useDecimalPlaces: decimals }, retailInvoice: { useDecimalPlaces: decimals } } };
  const template = resolveShopInvoiceTemplate('Sharma Stores', settings, invoice.invoiceKind);
  const doc = buildReceiptDocument({ invoice, template, orgSettings: settings });
  const row = (label: string) => doc.totals.find((r) => r.label === label);
  const total = printedPaise(row('Total')?.value ?? '');
  const roundOff = printedPaise(row('Round off')?.value ?? '0');
  const lines = sum(doc.lineItems.map((line) => printedPaise(line.amount)));
  const taxable = row('Taxable value');
  const columns = sum(doc.totals.filter((r) => TAX_COLUMN.test(r.label)).map((r) => printedPaise(r.value)));

  expect(total).toBe(chargedPaise);
  // The printed lines less the round-off come to the printed total.
  expect(lines - roundOff).toBe(total);
  if (taxable) expect(printedPaise(taxable.value) + columns).toBe(lines);
  else expect(columns).toBe(0n);
}

describe('every generated bill prints parts that add up', () => {
  it('on the receipt of the counter and on its reprint from the stored sale', () => {
    fc.assert(
      fc.property(counterBillArb, (bill) => {
        const { pricing, draft, reprint } = invoicesOf(bill);
        const charged = BigInt(pricing.totalPaise);
        expect(draft.totalPaise).toBe(pricing.totalPaise);
        expect(reprint.totalPaise).toBe(pricing.totalPaise);
        checkDocument(draft, bill, charged);
        checkDocument(reprint, bill, charged);
      }),
      propertyRuns(250),
    );
  }, PROPERTY_TIMEOUT_MS);
});
