import { toDecimal } from '@/foundation/money';

export interface PaymentLinkInput {
  vpa: string;
  payeeName?: string | null;
  amountRupees?: number | null;
  note?: string | null;
}

/**
 * The UPI payment link a bill's QR carries: payee address, name, amount with two decimals,
 * rupees, and the bill number as the note, in that order.
 */
export function buildReceiptUpiUri(input: PaymentLinkInput): string {
  const params: [string, string][] = [['pa', input.vpa.trim()]];
  const name = input.payeeName?.trim();
  if (name) params.push(['pn', name]);
  if (typeof input.amountRupees === 'number' && input.amountRupees > 0) params.push(['am', toDecimal(input.amountRupees).toFixed(2)]);
  params.push(['cu', 'INR']);
  const note = input.note?.trim();
  if (note) params.push(['tn', note]);
  return `upi://pay?${params.map(([key, value]) => `${key}=${encodeURIComponent(value)}`).join('&')}`;
}
