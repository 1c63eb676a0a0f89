import { cleanBillCode } from './billCodes';

/** Bill numbers that fit this many characters stay valid as tax invoice numbers. */
export const BILL_NUMBER_MAX_LENGTH = 16;

/** The sequence as written on a bill: its whole part, at least 1. */
export function billSequenceValue(sequence: number): number {
  const whole = Math.trunc(Number(sequence));
  return Number.isFinite(whole) && whole >= 1 ? whole : 1;
}

export function padBillSequence(sequence: number, digits: number): string {
  return String(billSequenceValue(sequence)).padStart(digits, '0');
}

/**
 * Store part, "/", fiscal-year (or period) part, "/", the sequence padded to 4 digits. The
 * store part (at most 4 characters, "Z" when empty) gives way first, so the number keeps
 * within 16 characters whenever it can: ABCD/24-25/0007, MAI/24-25/123456.
 */
export function formatShopBillNumber(input: { storeCode?: string | null; fiscalYear: string; sequence: number }): string {
  const sequence = padBillSequence(input.sequence, 4);
  const room = Math.max(1, BILL_NUMBER_MAX_LENGTH - (input.fiscalYear.length + sequence.length + 2));
  const store = (cleanBillCode(input.storeCode) || 'Z').slice(0, Math.min(4, room));
  return `${store}/${input.fiscalYear}/${sequence}`;
}
