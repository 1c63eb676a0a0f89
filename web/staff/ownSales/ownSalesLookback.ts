/** How many days back staff may open their own sales (the organisation's setting). */

export const STAFF_OWN_SALES_LOOKBACK_DEFAULT = 31;
export const STAFF_OWN_SALES_LOOKBACK_MIN = 1;
export const STAFF_OWN_SALES_LOOKBACK_MAX = 60;

/** The setting's whole days, clamped to 1–60; the default when missing or unreadable. */
export function staffOwnSalesLookbackDays(settings: unknown): number {
  const record = typeof settings === 'object' && settings !== null ? (settings as Record<string, unknown>) : {};
  const raw = record.staffOwnSalesLookbackDays;
  const n = typeof raw === 'number' ? raw : typeof raw === 'string' && raw.trim() !== '' ? Number(raw) : NaN;
  if (!Number.isFinite(n)) return STAFF_OWN_SALES_LOOKBACK_DEFAULT;
  return Math.min(STAFF_OWN_SALES_LOOKBACK_MAX, Math.max(STAFF_OWN_SALES_LOOKBACK_MIN, Math.trunc(n)));
}
