import { describe, expect, it } from 'vitest';
import { buildDraftInvoice, type ShopInvoice } from '@/counter/invoice';
import { invoiceUpiPayAmountRupees, receiptAmountDueRupees, receiptBillTotalRupees } from '@/printing';

function bill(extra: Partial<ShopInvoice['pricing']> = {}): ShopInvoice {
  const invoice = buildDraftInvoice({
    cart: [{ id: 'tea', name: 'Tea', qty: 1, priceRupees: 100 }],
    taxRatePercent: 18,
    now: () => new Date('2025-04-01T10:00:00.000Z'),
  });
  return { ...invoice, paymentMethod: 'UPI', pricing: { ...invoice.pricing, ...extra } };
}

describe('invoiceUpiPayAmountRupees', () => {
  it('asks for what is due after the wallet', () => {
    const invoice = bill({ walletPaymentRupees: 18 });
    expect(receiptBillTotalRupees(invoice)).toBe(118);
    expect(receiptAmountDueRupees(invoice)).toBe(100);
    expect(invoiceUpiPayAmountRupees(invoice)).toBe(100);
  });

  it('asks for the UPI part of a split payment, and never for less than nothing', () => {
    const split = bill({ splitPayments: [{ method: 'CASH', amountRupees: 18 }, { method: 'UPI', amountRupees: '100.00' }] });
    expect(invoiceUpiPayAmountRupees(split)).toBe(100);
    expect(invoiceUpiPayAmountRupees(bill({ giftCardPayments: [{ amountRupees: 200 }, { amountRupees: -5 }] }))).toBe(0);
    expect(invoiceUpiPayAmountRupees(bill({ splitPayments: [{ method: 'UPI', amountRupees: 0 }] }))).toBe(118);
  });
});
