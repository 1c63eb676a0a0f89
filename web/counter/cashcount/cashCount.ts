/**
 * The drawer's count: notes and coins counted against the cash the day should have left in it.
 * Amounts are whole paise; the form holds counts and rupees.
 */
import { paiseToRupees, rupeesToPaise } from '@/foundation/money';
import { formatINR } from '@/foundation/format';

export const NOTE_VALUES = [500, 200, 100, 50, 20, 10] as const;
export type NoteKey = `${(typeof NOTE_VALUES)[number]}`;
export type CountType = 'OPENING' | 'CLOSING';

export interface DrawerCount {
  notes: Record<NoteKey, number>;
  /** Rupees in coins. */
  coinsRupees: number;
}

export interface CashCountDay {
  record: { denominations: Record<string, unknown>; openingFloatPaise: unknown; notes: string | null } | null;
  suggestedOpeningFloatPaise: unknown;
  movement: { cashSalesPaise: unknown; cashExpensesPaise: unknown; netCashMovementPaise: unknown };
}

export interface CashCountRow {
  id: string;
  countDate: string;
  countType: string;
  totalPaise: unknown;
  variancePaise?: unknown;
}

/** A stored note count: a whole number of 0 or more; anything else counts as none. */
export function readStoredCount(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  if (!Number.isFinite(n) || n < 0) return 0;
  return Math.floor(n);
}

/** Rupees typed or stored (coins, the float): 0 when unreadable or below 0. */
export function readRupees(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(n) && n > 0 ? n : 0;
}

export function emptyDrawerCount(): DrawerCount {
  return { notes: { '500': 0, '200': 0, '100': 0, '50': 0, '20': 0, '10': 0 }, coinsRupees: 0 };
}

/** The counts of a stored record's denominations. */
export function drawerCountOf(denominations: Record<string, unknown> | null | undefined): DrawerCount {
  const count = emptyDrawerCount();
  for (const value of NOTE_VALUES) count.notes[`${value}`] = readStoredCount(denominations?.[`${value}`]);
  count.coinsRupees = readRupees(denominations?.coins);
  return count;
}

export function countedTotalPaise(count: DrawerCount): bigint {
  let total = 0n;
  for (const value of NOTE_VALUES) total += BigInt(readStoredCount(count.notes[`${value}`])) * BigInt(value) * 100n;
  return total + rupeesToPaise(readRupees(count.coinsRupees));
}

export function paiseOf(value: unknown): bigint {
  if (typeof value === 'bigint') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return BigInt(Math.round(value));
  if (typeof value === 'string' && /^-?\d+$/.test(value.trim())) return BigInt(value.trim());
  return 0n;
}

export function expectedInDrawerPaise(openingFloatRupees: number, netMovementPaise: bigint): bigint {
  return rupeesToPaise(readRupees(openingFloatRupees)) + netMovementPaise;
}

/** "+₹37" for a surplus or an exact drawer, "-₹37" for a shortfall. */
export function formatVariance(paise: bigint): string {
  return paise >= 0n ? `+${formatINR(paise)}` : formatINR(paise);
}

export function floatRupeesOf(paise: unknown): number {
  return paiseToRupees(paiseOf(paise));
}

/** The request that saves a count. */
export function cashCountBody(date: string, countType: CountType, count: DrawerCount, openingFloatRupees: number, notes: string) {
  const denominations: Record<string, number> = {};
  for (const value of NOTE_VALUES) denominations[`${value}`] = readStoredCount(count.notes[`${value}`]);
  denominations.coins = readRupees(count.coinsRupees);
  const trimmed = notes.trim();
  return { date, countType, denominations, openingFloatRupees: readRupees(openingFloatRupees), notes: trimmed === '' ? null : trimmed };
}
