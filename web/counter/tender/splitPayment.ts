import { amountsMatch, isAmountPresent, round2, subtractAmount } from '@/foundation/money';
import { formatInvoiceMoney, type InvoiceMoneyTemplate } from '@/counter/pricing';
import { readTypedRupees, rupeeFieldText } from './tenderAmounts';

export type SplitOtherMethod = 'UPI' | 'CARD';

export const PAYMENT_NOT_FULLY_RECEIVED_TEXT = 'Payment fully not received';

/**
 * What the other split field shows once one was typed: the rest of the due with two decimals,
 * "0.00" when the typed part already covers it, the full due for an empty field, and nothing for
 * a text that is no number.
 */
export function splitRemainderText(dueRupees: number, typed: string): string {
  if (typed.trim() === '') return rupeeFieldText(Math.max(0, dueRupees));
  const value = readTypedRupees(typed);
  if (value === null) return '';
  return rupeeFieldText(Math.max(0, round2(subtractAmount(dueRupees, value))));
}

export interface SplitParts {
  cashRupees: number;
  otherRupees: number;
}

export function readSplitParts(cashText: string, otherText: string): SplitParts {
  return { cashRupees: round2(readTypedRupees(cashText) ?? 0), otherRupees: round2(readTypedRupees(otherText) ?? 0) };
}

/** Both parts taken and together the due (within 0.02), or the refusal. */
export function checkSplitPayment(dueRupees: number, parts: SplitParts): string | null {
  if (!isAmountPresent(dueRupees)) return null;
  const ok = parts.cashRupees > 0 && parts.otherRupees > 0 && amountsMatch(parts.cashRupees + parts.otherRupees, round2(dueRupees));
  return ok ? null : PAYMENT_NOT_FULLY_RECEIVED_TEXT;
}

export interface SplitPaymentLine {
  method: 'CASH' | SplitOtherMethod;
  amountRupees: number;
}

export function splitPaymentLines(parts: SplitParts, other: SplitOtherMethod): SplitPaymentLine[] {
  return [
    { method: 'CASH', amountRupees: parts.cashRupees },
    { method: other, amountRupees: parts.otherRupees },
  ];
}

function otherLabel(other: SplitOtherMethod): string {
  return other === 'CARD' ? 'card' : 'UPI';
}

export function splitPaymentTexts(dueRupees: number, other: SplitOtherMethod, template?: InvoiceMoneyTemplate | null) {
  const due = formatInvoiceMoney(Math.max(0, dueRupees), template);
  return {
    title: 'Split payment',
    hint: `Enter cash. The rest fills ${otherLabel(other)} so both match ${due}.`,
    restButton: other === 'CARD' ? 'Rest on Card' : 'Rest on UPI',
    cashField: 'Cash ₹',
    otherField: other === 'CARD' ? 'Card ₹' : 'UPI ₹',
    footer: `Cash + ${otherLabel(other)} must equal ${due}`,
  };
}
