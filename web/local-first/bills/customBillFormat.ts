import { parseBillNumberCustomFormat } from '@/counter/settings';
import { cleanBillCode } from './billCodes';
import { fiscalYearLabel, localDateDigits } from './fiscalYearLabel';
import { padBillSequence } from './formatShopBillNumber';

export { parseBillNumberCustomFormat };

export const DEFAULT_CUSTOM_BILL_FORMAT = '{STORE}-{SEQ}';
const TEMPLATE_MAX_LENGTH = 64;

export function customBillFormatUsesCashier(template: string): boolean {
  return /\{CASHIER\}/i.test(template);
}

/** Where a template's series restarts: each fiscal year with "{FY}", each day with a date token, else never ("ALL"). */
export function billPeriodKeyForCustomFormat(template: string, date: Date = new Date()): string {
  if (/\{FY\}/i.test(template)) return fiscalYearLabel(date);
  if (/\{DATE\}|\{YYMMDD\}/i.test(template)) return localDateDigits(date);
  return 'ALL';
}

/**
 * Fills a template's tokens, case ignored: {STORE} and {STORE.n}, {FY}, {DATE}, {YYMMDD},
 * {CASHIER}, {SEQ6} and {SEQ}; any other text stays as written.
 */
export function formatCustomBillNumber(input: {
  template?: string | null;
  storeCode?: string | null;
  cashierCode?: string | null;
  periodKey?: string | null;
  sequence: number;
  date?: Date;
}): string {
  const date = input.date ?? new Date();
  const template = (input.template?.trim() || DEFAULT_CUSTOM_BILL_FORMAT).slice(0, TEMPLATE_MAX_LENGTH);
  const store = cleanBillCode(input.storeCode) || 'Z';
  const periodKey = input.periodKey ?? '';
  const fiscalYear = /^\d{4}-\d{2}$/.test(periodKey) ? periodKey : fiscalYearLabel(date);
  const digits = localDateDigits(date);
  const cashier = cleanBillCode(input.cashierCode).slice(0, 2) || '00';
  return template
    .replace(/\{STORE\}/gi, () => store)
    .replace(/\{STORE\.(\d+)\}/gi, (whole, n: string) => (Number(n) > 0 ? store.slice(0, Number(n)) : whole))
    .replace(/\{FY\}/gi, () => fiscalYear)
    .replace(/\{DATE\}/gi, () => digits)
    .replace(/\{YYMMDD\}/gi, () => digits.slice(2))
    .replace(/\{CASHIER\}/gi, () => cashier)
    .replace(/\{SEQ6\}/gi, () => padBillSequence(input.sequence, 6))
    .replace(/\{SEQ\}/gi, () => padBillSequence(input.sequence, 4));
}
