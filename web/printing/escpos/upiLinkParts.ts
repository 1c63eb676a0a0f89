/**
 * The payment link and the amount it asks for, as the payment QR on every receipt path reads
 * them.
 */
import { paiseToRupees, round2 } from '@/foundation/money';
import type { ShopInvoice } from '@/counter/invoice';

export interface UpiUriInput {
  vpa: string;
  payeeName?: string | null;
  amountRupees?: number | null;
  note?: string | null;
}

/** "upi://pay?" with pa, pn, am (two decimals, when above 0), cu=INR and tn, query-encoded. */
export function buildUpiUri({ vpa, payeeName, amountRupees, note }: UpiUriInput): string {
  const params = new URLSearchParams();
  params.set('pa', vpa.trim());
  if (payeeName && payeeName.trim()) params.set('pn', payeeName.trim());
  if (amountRupees && amountRupees > 0) params.set('am', round2(amountRupees).toFixed(2));
  params.set('cu', 'INR');
  if (note && note.trim()) params.set('tn', note.trim());
  return `upi://pay?${params.toString().replace(/\+/g, '%20')}`;
}

function upiPartOfSplit(invoice: ShopInvoice): number {
  const splits = Array.isArray(invoice.pricing?.splitPayments) ? invoice.pricing.splitPayments : [];
  let total = 0;
  for (const split of splits) {
    if (!split || typeof split !== 'object') continue;
    const { method, amountRupees, amount } = split as { method?: unknown; amountRupees?: unknown; amount?: unknown };
    if (method !== 'UPI') continue;
    const value = Number(amountRupees ?? amount);
    if (Number.isFinite(value)) total += value;
  }
  return round2(total);
}

/** What the payment QR asks for: the UPI part of a split payment when positive, else the bill total. */
export function invoiceUpiPayAmountRupees(invoice: ShopInvoice): number {
  const upi = upiPartOfSplit(invoice);
  return upi > 0 ? upi : paiseToRupees(invoice.totalPaise);
}
