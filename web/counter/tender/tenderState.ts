import { isAmountPresent, round2 } from '@/foundation/money';
import type { PaymentMethod } from '@/counter/invoice';
import { readTypedRupees } from './tenderAmounts';
import { readSplitParts, splitPaymentLines, splitRemainderText, type SplitOtherMethod, type SplitPaymentLine } from './splitPayment';


/** The methods the cashier sees; "BANK" is reached by keyboard shortcut only, udhaar only with the credit ledger on. */
export function visiblePaymentMethods(creditEnabled: boolean): PaymentMethod[] {
  return creditEnabled ? ['CASH', 'UPI', 'CARD', 'CREDIT'] : ['CASH', 'UPI', 'CARD'];
}

export const PAYMENT_METHOD_LABELS: Readonly<Record<PaymentMethod, string>> = {
  CASH: 'Cash',
  UPI: 'UPI',
  CARD: 'Card',
  BANK: 'Bank',
  CREDIT: 'Udhaar',
};

export interface TenderState {
  paymentMethod: PaymentMethod;
  quickCash: boolean;
  cashReceivedRupees: string;
  /** "Paid now" for UPI and card; the rest goes on udhaar. */
  paidRupees: string;
  splitPayment: boolean;
  splitOtherMethod: SplitOtherMethod;
  splitCashRupees: string;
  /** The UPI or card part of a split. */
  splitUpiRupees: string;
}

export function initialTenderState(quickCash = true): TenderState {
  return {
    paymentMethod: 'CASH',
    quickCash,
    cashReceivedRupees: '',
    paidRupees: '',
    splitPayment: false,
    splitOtherMethod: 'UPI',
    splitCashRupees: '',
    splitUpiRupees: '',
  };
}

/** Picking a method: anything but cash clears the cash received, udhaar ends a split, UPI or card becomes the split's other half. */
export function chooseTenderMethod(state: TenderState, method: PaymentMethod): TenderState {
  const next = { ...state, paymentMethod: method };
  if (method !== 'CASH') next.cashReceivedRupees = '';
  if (method === 'CREDIT') next.splitPayment = false;
  if (method === 'UPI' || method === 'CARD') next.splitOtherMethod = method;
  return next;
}

/** Turning split on fills the other half with the whole due. */
export function setSplitPayment(state: TenderState, on: boolean, dueRupees: number): TenderState {
  if (!on) return { ...state, splitPayment: false };
  if (state.paymentMethod === 'CREDIT') return state;
  return { ...state, splitPayment: true, splitCashRupees: '', splitUpiRupees: splitRemainderText(dueRupees, '') };
}

export function typeSplitCash(state: TenderState, text: string, dueRupees: number): TenderState {
  return { ...state, splitCashRupees: text, splitUpiRupees: splitRemainderText(dueRupees, text) };
}

export function typeSplitOther(state: TenderState, text: string, dueRupees: number): TenderState {
  return { ...state, splitUpiRupees: text, splitCashRupees: splitRemainderText(dueRupees, text) };
}

/** A new due refills the other half from the cash typed. */
export function refillSplitForDue(state: TenderState, dueRupees: number): TenderState {
  if (!state.splitPayment) return state;
  return { ...state, splitUpiRupees: splitRemainderText(dueRupees, state.splitCashRupees) };
}

/**
 * The method the bill is recorded with. A split is recorded under its other half, so a
 * ₹400 cash + ₹600 card bill lists and totals as a card sale, not as UPI.
 */
export function recordedPaymentMethod(state: TenderState): PaymentMethod {
  return state.splitPayment && state.paymentMethod !== 'CREDIT' ? state.splitOtherMethod : state.paymentMethod;
}

/** The amount the bill records as paid, or undefined when it records none. */
export function recordedPaidRupees(state: TenderState, tenderDueRupees: number): number | undefined {
  const due = Math.max(0, round2(tenderDueRupees));
  if (state.paymentMethod === 'CASH' && !state.splitPayment) {
    if (!isAmountPresent(due)) return undefined;
    if (state.quickCash) return due;
    const received = readTypedRupees(state.cashReceivedRupees);
    return received !== null && received > 0 ? round2(received) : undefined;
  }
  if ((state.paymentMethod === 'UPI' || state.paymentMethod === 'CARD') && !state.splitPayment && state.paidRupees.trim() !== '') {
    const paid = readTypedRupees(state.paidRupees);
    return paid === null ? undefined : Math.max(0, round2(paid));
  }
  return undefined;
}

/** The two halves of a split, sent only when split is on and something is due. */
export function recordedSplitPayments(state: TenderState, tenderDueRupees: number): SplitPaymentLine[] | undefined {
  if (!state.splitPayment || state.paymentMethod === 'CREDIT' || !isAmountPresent(tenderDueRupees)) return undefined;
  return splitPaymentLines(readSplitParts(state.splitCashRupees, state.splitUpiRupees), state.splitOtherMethod);
}
