import { isAmountPresent, maxAmount, round2, subtractAmount, sumAmounts, toDecimal } from '@/foundation/money';
import {
  receiptLinePayAmountsRupees,
  reconcileStoredPricingWithInvoiceLines,
  resolveReceiptBillTotalRupees,
  type InvoicePricing,
} from '@/counter/pricing';
import type { ShopInvoice } from '@/counter/invoice';

type BillAmountsInvoice = Pick<ShopInvoice, 'items' | 'pricing' | 'totalPaise'>;

function amountOf(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0;
  if (typeof value === 'string' && value.trim()) {
    try {
      return round2(toDecimal(value.trim()));
    } catch {
      return 0;
    }
  }
  return 0;
}

function entryAmount(entry: unknown): number {
  return entry !== null && typeof entry === 'object' ? amountOf((entry as Record<string, unknown>).amountRupees) : 0;
}

/** The stored pricing brought in line with the bill's lines and stored total. */
export function reconciledReceiptPricing(invoice: BillAmountsInvoice): InvoicePricing {
  return reconcileStoredPricingWithInvoiceLines(invoice.pricing, invoice.items, invoice.totalPaise);
}

/** What each line of the bill pays, as the receipt prints it. */
export function receiptLinePayAmounts(invoice: BillAmountsInvoice, pricing: InvoicePricing = reconciledReceiptPricing(invoice)): number[] {
  return receiptLinePayAmountsRupees(invoice.items, pricing);
}

/** The bill total the receipt prints. */
export function receiptBillTotalRupees(invoice: BillAmountsInvoice, pricing: InvoicePricing = reconciledReceiptPricing(invoice)): number {
  return resolveReceiptBillTotalRupees({
    pricing,
    totalPaise: invoice.totalPaise,
    lines: invoice.items,
    linePayRupees: receiptLinePayAmounts(invoice, pricing),
  });
}

/** The part of the bill paid with gift cards: the positive payments, to the paisa. */
export function giftCardPaidRupees(pricing: InvoicePricing): number {
  const payments = Array.isArray(pricing.giftCardPayments) ? pricing.giftCardPayments : [];
  return round2(sumAmounts(payments.map(entryAmount).filter((amount) => amount > 0)));
}

/** The wallet part of the bill. */
export function walletPaidRupees(pricing: InvoicePricing): number {
  return Math.max(0, pricing.walletPaymentRupees ?? 0);
}

/** What is left to pay after the wallet and gift cards: never below 0. */
export function receiptAmountDueRupees(invoice: BillAmountsInvoice, pricing: InvoicePricing = reconciledReceiptPricing(invoice)): number {
  const total = receiptBillTotalRupees(invoice, pricing);
  const prepaid = sumAmounts([walletPaidRupees(pricing), giftCardPaidRupees(pricing)]);
  return round2(maxAmount(0, subtractAmount(total, prepaid)));
}

/** The UPI part of a split payment, 0 when the bill was not split or had no UPI part. */
export function splitPaymentUpiRupees(pricing: InvoicePricing): number {
  const parts = Array.isArray(pricing.splitPayments) ? pricing.splitPayments : [];
  const upi = parts.filter(
    (part) => part !== null && typeof part === 'object' && (part as Record<string, unknown>).method === 'UPI',
  );
  return round2(sumAmounts(upi.map(entryAmount)));
}

/**
 * The amount a bill's payment QR asks for, on screen, on paper and in the printer-drawn QR
 * alike: the UPI part of a split payment when there is one, else what is still due after the
 * wallet and gift cards.
 */
export function invoiceUpiPayAmountRupees(invoice: BillAmountsInvoice): number {
  const pricing = reconciledReceiptPricing(invoice);
  const upi = splitPaymentUpiRupees(pricing);
  if (isAmountPresent(upi) && upi > 0) return upi;
  return receiptAmountDueRupees(invoice, pricing);
}
