export interface PaymentTerm {
  value: 'COD' | 'NET7' | 'NET15' | 'NET30' | 'NET45' | 'NET60';
  label: string;
  days: number;
}

export const paymentTerms: readonly PaymentTerm[] = [
  { value: 'COD', label: 'On delivery (COD)', days: 0 },
  { value: 'NET7', label: 'Net 7 days', days: 7 },
  { value: 'NET15', label: 'Net 15 days', days: 15 },
  { value: 'NET30', label: 'Net 30 days', days: 30 },
  { value: 'NET45', label: 'Net 45 days', days: 45 },
  { value: 'NET60', label: 'Net 60 days', days: 60 },
];

export type PaymentIntentValue = 'credit' | 'partial' | 'full';

export const paymentIntent: readonly { value: PaymentIntentValue; label: string }[] = [
  { value: 'credit', label: 'Credit (pay later)' },
  { value: 'partial', label: 'Partial payment' },
  { value: 'full', label: 'Paid in full' },
];

export const PURCHASE_PAYMENT_METHODS = ['CASH', 'UPI', 'BANK', 'CARD'] as const;
export const SUPPLIER_PAYMENT_METHODS = ['CASH', 'UPI', 'CARD', 'BANK', 'OTHER'] as const;

const DAY_TEXT = /^(\d{4})-(\d{2})-(\d{2})/;

/** The due date of a purchase: its date plus the term's days (calendar days, no time zone). Null for an unreadable date. */
export function dueDateForTerms(purchaseDate: string, terms: string): string | null {
  const match = DAY_TEXT.exec(purchaseDate);
  if (!match) return null;
  const days = paymentTerms.find((term) => term.value === terms)?.days ?? 0;
  const at = new Date(Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3]) + days));
  return Number.isNaN(at.getTime()) ? null : at.toISOString().slice(0, 10);
}
