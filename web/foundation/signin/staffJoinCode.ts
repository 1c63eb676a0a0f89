/** A staff join code: eight letters and digits, written "ABCD-2345" for people. */
export const STAFF_JOIN_CODE_LENGTH = 8;

/** Blanks and "-" removed, upper case. */
export function normalizeStaffJoinCode(value: string): string {
  return value.replace(/[\s-]+/g, '').toUpperCase();
}

/** An eight-character code as 4 characters, "-", 4 characters; other lengths unchanged. */
export function formatStaffJoinCode(value: string): string {
  if (value.length !== STAFF_JOIN_CODE_LENGTH) return value;
  return `${value.slice(0, 4)}-${value.slice(4)}`;
}

/** The sample code of the join field. */
export const STAFF_JOIN_CODE_SAMPLE = formatStaffJoinCode('ABCD2345');
