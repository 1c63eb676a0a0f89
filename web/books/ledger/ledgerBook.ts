import { toWholePaise } from '@/foundation/money';

/** Whole paise of a ledger amount: a number rounded, a text read as a whole number, absent 0. */
export function readLedgerPaise(value: string | number | null | undefined): bigint {
  if (value === null || value === undefined || value === '') return 0n;
  if (typeof value === 'string' && !/^-?\d+$/.test(value.trim())) return 0n;
  return toWholePaise(value);
}

/** The side of a balance: none at 0; for a credit account positive is "Cr", for a debit account "Dr". */
export function ledgerBalanceSide(paise: bigint, nature: 'DEBIT' | 'CREDIT'): 'Dr' | 'Cr' | null {
  if (paise === 0n) return null;
  const positive = paise > 0n;
  if (nature === 'CREDIT') return positive ? 'Cr' : 'Dr';
  return positive ? 'Dr' : 'Cr';
}

const GROUPED = new Intl.NumberFormat('en-IN', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/** Rupees with two decimals in Indian grouping; a zero amount is empty. */
export function formatLedgerAmount(paise: bigint): string {
  if (paise === 0n) return '';
  const negative = paise < 0n;
  const abs = negative ? -paise : paise;
  const text = `${abs / 100n}.${(abs % 100n).toString().padStart(2, '0')}`;
  return `${negative ? '-' : ''}${GROUPED.format(text as `${number}`)}`;
}

/** "05 Sept 26": two-digit day, short month and year; empty when unreadable. */
export function ledgerDate(value: string | null | undefined): string {
  if (!value) return '';
  const at = new Date(/^\d{4}-\d{2}-\d{2}$/.test(value) ? `${value}T12:00:00` : value);
  if (Number.isNaN(at.getTime())) return '';
  return at.toLocaleDateString('en-IN', { day: '2-digit', month: 'short', year: '2-digit' });
}
