import { isAmountPresent, round2, subtractAmount } from '@/foundation/money';
import { formatInvoiceMoney, type InvoiceMoneyTemplate } from '@/counter/pricing';
import { ceilToRupee, readTypedRupees } from './tenderAmounts';

/** Local storage of the quick-cash switch: only "false" turns it off. */
export const QUICK_CASH_STORAGE_KEY = 'tessaron:counter:quick-cash';
/** The notes a cashier can tap instead of typing. */
export const CASH_NOTE_PRESETS = [500, 1000, 2000, 5000] as const;

export function readQuickCash(stored: string | null | undefined): boolean {
  return stored !== 'false';
}

export interface CashTender {
  receivedRupees: number;
  changeRupees: number;
  balanceDueRupees: number;
}

/** Cash taken against the due: what goes back, and what is still short. Not a number counts as nothing. */
export function computeCashTender(receivedText: string | null | undefined, dueRupees: number): CashTender {
  const received = Math.max(0, round2(readTypedRupees(receivedText) ?? 0));
  const due = Math.max(0, round2(dueRupees));
  return {
    receivedRupees: received,
    changeRupees: Math.max(0, round2(subtractAmount(received, due))),
    balanceDueRupees: Math.max(0, round2(subtractAmount(due, received))),
  };
}

/** "Exact": the bill total rounded up to the whole rupee, as the received field takes it. */
export function exactCashText(totalRupees: number): string {
  return String(ceilToRupee(Math.max(0, totalRupees)));
}

/** "Change to return": "Short ₹99.50" while cash is short, else the change. */
export function changeToReturnText(tender: CashTender, template?: InvoiceMoneyTemplate | null): string {
  if (isAmountPresent(tender.balanceDueRupees)) return `Short ${formatInvoiceMoney(tender.balanceDueRupees, template)}`;
  return formatInvoiceMoney(tender.changeRupees, template);
}

export interface CashCheckInput {
  paymentMethod: string;
  splitPayment: boolean;
  quickCash: boolean;
  /** Collected at the counter (after wallet and gift card). */
  tenderDueRupees: number;
  cashReceivedRupees: string;
  template?: InvoiceMoneyTemplate | null;
}

/** Why the cash in hand cannot close this bill, or null when it can. */
export function checkCashTender(input: CashCheckInput): string | null {
  if (input.paymentMethod !== 'CASH' || input.splitPayment || !isAmountPresent(input.tenderDueRupees)) return null;
  if (input.quickCash) return null;
  const tender = computeCashTender(input.cashReceivedRupees, input.tenderDueRupees);
  const money = (rupees: number) => formatInvoiceMoney(rupees, input.template);
  const due = Math.max(0, round2(input.tenderDueRupees));
  if (tender.receivedRupees <= 0) return `Enter cash received — at least ${money(due)}`;
  if (tender.balanceDueRupees > 0.005) {
    return (
      `Cash received is ${money(tender.receivedRupees)} but ${money(due)} is due (short ${money(tender.balanceDueRupees)}). ` +
      'Use Udhaar for credit sales, or collect full cash.'
    );
  }
  return null;
}

export type KeypadKey = '0' | '1' | '2' | '3' | '4' | '5' | '6' | '7' | '8' | '9' | '.' | 'back';
export const KEYPAD_KEYS: readonly KeypadKey[] = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '.', '0', 'back'];

/** One tap on the cash keypad: a second "." and a third decimal are ignored. */
export function applyKeypadKey(text: string, key: KeypadKey): string {
  if (key === 'back') return text.slice(0, -1);
  if (key === '.') return text.includes('.') ? text : `${text === '' ? '0' : text}.`;
  const point = text.indexOf('.');
  if (point >= 0 && text.length - point > 2) return text;
  if (text === '0') return key;
  return text + key;
}
