const formatters = new Map<string, Intl.DateTimeFormat>();

/** A bill's time as the shop reads it: "16 Dec 2026, 10:42 am" in the shop's zone. */
export function formatBillTime(iso: string | null | undefined, timeZone = 'Asia/Kolkata'): string {
  const at = iso ? Date.parse(iso) : Number.NaN;
  if (!Number.isFinite(at)) return '—';
  let formatter = formatters.get(timeZone);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat('en-IN', { day: 'numeric', month: 'short', year: 'numeric', hour: 'numeric', minute: '2-digit', timeZone });
    formatters.set(timeZone, formatter);
  }
  return formatter.format(at);
}
