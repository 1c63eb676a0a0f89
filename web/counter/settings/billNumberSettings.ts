import { cleanCode } from './settingsValues';

/** How bills are numbered: a series per fiscal year, per day, one endless series, or a template. */
export const BILL_NUMBER_SCHEMES = ['fy', 'daily', 'continuous', 'custom'] as const;
export type BillNumberScheme = (typeof BILL_NUMBER_SCHEMES)[number];

/** One series for the organisation, or one per branch. */
export const BILL_NUMBER_SCOPES = ['global', 'per_branch'] as const;
export type BillNumberScope = (typeof BILL_NUMBER_SCOPES)[number];

/** When a continuous series starts again. */
export const CONTINUOUS_RESETS = ['never', 'fiscal_year'] as const;
export type ContinuousReset = (typeof CONTINUOUS_RESETS)[number];

export const BILL_NUMBER_CUSTOM_FORMAT_MAX_LENGTH = 64;
const CUSTOM_FORMAT_CHARACTERS = /^[A-Za-z0-9_ \-/{}.]+$/;
const SEQUENCE_TOKEN = /\{SEQ6?\}/i;

/**
 * A custom bill-number template, trimmed: 1 to 64 characters of letters, digits, "_", spaces,
 * "-", "/", "{", "}" and ".", holding "{SEQ}" or "{SEQ6}" in any case. Anything else is no
 * template at all, so a bill number can never be built without its sequence.
 */
export function parseBillNumberCustomFormat(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  const template = value.trim();
  if (template.length === 0 || template.length > BILL_NUMBER_CUSTOM_FORMAT_MAX_LENGTH) return undefined;
  if (!CUSTOM_FORMAT_CHARACTERS.test(template) || !SEQUENCE_TOKEN.test(template)) return undefined;
  return template;
}

export const STORE_CODE_MAX_LENGTH = 4;
export const CASHIER_CODE_MAX_LENGTH = 2;

/** A store code as stored: upper-case letters and digits, at most four ("ab-12x" is "AB12"). */
export function cleanStoreCode(value: string): string {
  return cleanCode(value, STORE_CODE_MAX_LENGTH);
}

/** A cashier code as stored: upper-case letters and digits, at most two ("x-9z" is "X9"). */
export function cleanBillCashierCode(value: string): string {
  return cleanCode(value, CASHIER_CODE_MAX_LENGTH);
}
