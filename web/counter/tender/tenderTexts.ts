import type { PaymentMethod } from '@/counter/invoice';

export const CREDIT_MODULE_OFF_TEXT = 'Udhaar (credit ledger) is off. Turn it on in Manage Organization → Features.';
export const CREDIT_MODULE_HINT = 'Need udhaar or partial payments? Enable Customer credit ledger under Features.';
export const FULL_CREDIT_HINT =
  'Full bill goes to udhaar — customer pays nothing now. Pick UPI or Card above and use "Paid now" for partial payment.';
export const TENDER_GENERAL_HINT =
  'Cash must cover the full amount due (or turn on Quick cash). UPI/Card can use "Paid now" for partial udhaar; use Split for cash + UPI.';
export const PAID_NOW_LABEL = 'Paid now (₹)';

/** The "Paid now" note under UPI or card. */
export function paidNowHint(method: PaymentMethod): string {
  const what = method === 'CARD' ? 'card payment' : 'UPI payment';
  return `Leave blank for full ${what}. Enter a lower amount to put the rest on the customer's udhaar balance.`;
}

/** "Paid now" is offered with the credit ledger on, for UPI or card outside a split. */
export function offersPaidNow(method: PaymentMethod, splitPayment: boolean, creditEnabled: boolean): boolean {
  return creditEnabled && !splitPayment && (method === 'UPI' || method === 'CARD');
}
