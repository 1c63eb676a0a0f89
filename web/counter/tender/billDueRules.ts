import { isAmountPresent, round2 } from '@/foundation/money';
import { formatInvoiceMoney, type InvoiceMoneyTemplate } from '@/counter/pricing';

export const NOTHING_DUE_TEXT = 'Invoice total must be greater than zero';
export const CONFIRM_MINUS_BILL_TITLE = 'Confirm minus bill';
export const CONFIRM_MINUS_BILL_BUTTON = 'Yes, continue';

export interface BillDueInput {
  /** The bill total before the wallet and gift card: the zero rule reads this one. */
  billTotalRupees: number;
  /** What is collected at the counter after the wallet and gift card. */
  tenderDueRupees: number;
  /** The priced total of the cart, before exchange credit. */
  pricedTotalRupees: number;
  hasExchangeLines: boolean;
}

export type BillDueVerdict =
  | { kind: 'ok' }
  | { kind: 'refuse'; text: string }
  | { kind: 'confirm-minus'; amountBackRupees: number };

/**
 * Whether a bill may be saved for what it comes to. A bill paid in full from the wallet or a gift
 * card still has a total, so it saves; what is collected then is nothing (no cash check, no paid
 * amount, no card machine).
 */
export function checkBillDue(input: BillDueInput): BillDueVerdict {
  if (input.hasExchangeLines && input.tenderDueRupees < -0.004) {
    return { kind: 'confirm-minus', amountBackRupees: round2(-input.tenderDueRupees) };
  }
  if (isAmountPresent(input.billTotalRupees)) return { kind: 'ok' };
  if (input.hasExchangeLines && isAmountPresent(input.pricedTotalRupees)) return { kind: 'ok' };
  return { kind: 'refuse', text: NOTHING_DUE_TEXT };
}

export function minusBillText(amountBackRupees: number, printing: boolean, template?: InvoiceMoneyTemplate | null): string {
  const action = printing ? 'save and print this bill' : 'save this bill';
  return `This bill total is ${formatInvoiceMoney(amountBackRupees, template)} back to the customer. Do you still want to ${action}?`;
}

/** The wallet amount the bill can still take: never more than its total (one rule with pricing's). */
export { walletWithinBill } from '@/counter/pricing';
