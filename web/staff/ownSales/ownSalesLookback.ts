/** How many days back staff may open their own sales (the organisation's setting). */
import { orgTodayKey } from '@/foundation/format/orgTodayKey';

export const STAFF_OWN_SALES_LOOKBACK_DEFAULT = 31;
export const STAFF_OWN_SALES_LOOKBACK_MIN = 1;
export const STAFF_OWN_SALES_LOOKBACK_MAX = 60;

/** A number of days clamped to 1–60 by its whole part; the default when unreadable. */
export function clampStaffOwnSalesLookbackDays(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  if (!Number.isFinite(n)) return STAFF_OWN_SALES_LOOKBACK_DEFAULT;
  return Math.min(STAFF_OWN_SALES_LOOKBACK_MAX, Math.max(STAFF_OWN_SALES_LOOKBACK_MIN, Math.trunc(n)));
}

/** The setting's whole days, clamped to 1–60; the default when missing or unreadable. */
export function readStaffOwnSalesLookbackDays(settings: unknown): number {
  const record = typeof settings === 'object' && settings !== null ? (settings as Record<string, unknown>) : {};
  return clampStaffOwnSalesLookbackDays(record.staffOwnSalesLookbackDays);
}

/** The same reading under the name the sales pages already use. */
export const staffOwnSalesLookbackDays = readStaffOwnSalesLookbackDays;

/**
 * The first day staff may open: the organisation's today less (days − 1) calendar days, counted
 * on the day key itself so neither the machine's zone nor a clock change moves it.
 */
export function staffOwnSalesEarliestDayKey(days: number, timezone?: string | null, now: Date | number = Date.now()): string {
  const today = orgTodayKey(timezone, now);
  const back = clampStaffOwnSalesLookbackDays(days) - 1;
  const at = Date.UTC(Number(today.slice(0, 4)), Number(today.slice(5, 7)) - 1, Number(today.slice(8, 10)) - back);
  return new Date(at).toISOString().slice(0, 10);
}
