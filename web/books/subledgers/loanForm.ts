import { parseDecimalText, paiseToWire, rupeesToPaise } from '@/foundation/money';

export interface LoanFormInput {
  lenderName: string;
  principalRupees: string;
  ratePercent: string;
  tenureMonths: string;
}

export interface LoanRequestBody {
  kind: 'loan';
  lenderName: string;
  principalPaise: string;
  annualRateBps: number;
  startDate: string;
  tenureMonths: number;
  postReceipt: true;
  receiptMethod: 'BANK';
}

export const DEFAULT_LOAN_RATE_BPS = 1200;
export const DEFAULT_LOAN_TENURE_MONTHS = 12;

/**
 * The request of a new loan, or why the form cannot send one. A typed rate of 0 is an
 * interest-free loan; only a blank or unreadable rate falls back to 12 %.
 */
export function readLoanForm(input: LoanFormInput, now: Date = new Date()): { error: string } | { body: LoanRequestBody } {
  const lenderName = input.lenderName.trim();
  if (!lenderName) return { error: 'Enter lender name' };
  const principal = parseDecimalText(input.principalRupees.replace(/,/g, '')) ? rupeesToPaise(input.principalRupees) : 0n;
  if (principal <= 0n) return { error: 'Enter valid principal' };
  const rate = parseDecimalText(input.ratePercent);
  const annualRateBps = rate && !rate.isNegative() ? Number(rupeesToPaise(rate)) : DEFAULT_LOAN_RATE_BPS;
  const tenure = Math.trunc(Number(input.tenureMonths.trim() || 'x'));
  const tenureMonths = Number.isFinite(tenure) && tenure > 0 ? tenure : DEFAULT_LOAN_TENURE_MONTHS;
  return {
    body: {
      kind: 'loan',
      lenderName,
      principalPaise: paiseToWire(principal),
      annualRateBps,
      startDate: now.toISOString(),
      tenureMonths,
      postReceipt: true,
      receiptMethod: 'BANK',
    },
  };
}
