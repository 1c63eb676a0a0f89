/** Who may set a bill's date and sequence by hand, and how those fields are read. */
export interface OwnerBillMetadataAccess {
  /** The user holds "org.manage". */
  canManageOrg: boolean;
  allowCustomDateAndSequence: boolean;
  cashierMode: boolean;
}

export function showsOwnerBillMetadata(access: OwnerBillMetadataAccess): boolean {
  return access.canManageOrg && access.allowCustomDateAndSequence && !access.cashierMode;
}

function pad(value: number): string {
  return String(value).padStart(2, '0');
}

/** A moment as the date-time field holds it: "YYYY-MM-DDTHH:mm" in local time. */
export function localDateTimeField(at: Date): string {
  return `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}T${pad(at.getHours())}:${pad(at.getMinutes())}`;
}

/** The date-time field read as local time. */
export function parseLocalDateTimeField(value: string | null | undefined): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})$/.exec((value ?? '').trim());
  if (!match) return null;
  const [, y, mo, d, h, mi] = match.map(Number) as [number, number, number, number, number, number];
  const at = new Date(y, mo - 1, d, h, mi, 0, 0);
  if (Number.isNaN(at.getTime()) || at.getMonth() !== mo - 1 || at.getDate() !== d) return null;
  return at;
}

/** The owner's bill date as an ISO time, or null when none was set. */
export function billIssuedAtIso(value: string | null | undefined): string | null {
  return parseLocalDateTimeField(value)?.toISOString() ?? null;
}

/** max(1, the whole part) of the sequence field; null when it is empty or no number. */
export function billSequenceOf(value: string | number | null | undefined): number | null {
  const number = typeof value === 'number' ? value : (value ?? '').trim() === '' ? NaN : Number((value ?? '').trim());
  if (!Number.isFinite(number)) return null;
  return Math.max(1, Math.trunc(number));
}

/** "h a" labels of the hour picker: "12 AM", "1 AM", … "11 PM". */
export function hourLabel(hour: number): string {
  const h = hour % 12 === 0 ? 12 : hour % 12;
  return `${h} ${hour < 12 ? 'AM' : 'PM'}`;
}
