/** The pieces of the year-end close and the new year's opening the views and tests share. */

export interface FiscalYearOpeningLine {
  code: string;
  name: string;
  debitPaise: string;
  creditPaise: string;
}

export interface FiscalYearOpening {
  targetFiscalYear: string;
  previousFiscalYear: string;
  asOfDate: string;
  confirmed: boolean;
  highlights: { cashPaise: string; bankPaise: string; inventoryPaise: string; capitalPaise: string };
  lines: FiscalYearOpeningLine[];
}

export interface YearEndPreview {
  fiscalYearLabel: string;
  netProfitPaise: string;
  openPeriodCount: number;
}

export const YEAR_END_CONFIRM = 'Hard-lock all periods in this fiscal year and post closing journal?';

/** "FY 2026-27 · carried from FY 2025-26 · as of 2026-04-01 · Confirmed". */
export function openingCaption(opening: Pick<FiscalYearOpening, 'targetFiscalYear' | 'previousFiscalYear' | 'asOfDate' | 'confirmed'>): string {
  return `FY ${opening.targetFiscalYear} · carried from FY ${opening.previousFiscalYear} · as of ${opening.asOfDate}${opening.confirmed ? ' · Confirmed' : ''}`;
}

const AMOUNT = /^\d+(\.\d{1,2})?$/;

/**
 * The one adjustment line as sent, or the text that stops it: both amounts must read as rupees
 * (blank is 0), and exactly one of them above 0, as the cloud balances the line against capital.
 */
export function openingAdjustment(
  opening: FiscalYearOpening | undefined,
  input: { code: string; debit: string; credit: string },
): { fiscalYear: string; line: { code: string; debitRupees: string; creditRupees: string } } | { error: string } {
  if (!opening) return { error: 'Load preview first' };
  const debit = input.debit.trim() || '0';
  const credit = input.credit.trim() || '0';
  if (!AMOUNT.test(debit) || !AMOUNT.test(credit)) return { error: 'Enter valid debit and credit amounts' };
  if ((Number(debit) > 0) === (Number(credit) > 0)) return { error: 'Enter valid debit and credit amounts' };
  return { fiscalYear: opening.targetFiscalYear, line: { code: input.code.trim().toUpperCase(), debitRupees: debit, creditRupees: credit } };
}
