import { FIELD_LIMITS, GSTIN_HINT, GSTIN_PATTERN } from './fieldLimits';

const ALPHABET = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';

/** Trimmed, upper-cased, blanks removed. */
export function normalizeGstin(value: string | null | undefined): string {
  return (value ?? '').trim().toUpperCase().replace(/\s/g, '');
}

/** While typing: letters and digits only, upper case, at most 15. */
export function formatGstinInput(value: string): string {
  return value.replace(/[^0-9A-Za-z]/g, '').toUpperCase().slice(0, FIELD_LIMITS.GSTIN_LENGTH);
}

/** Checks the form only; the check character is `isValidGstin`'s business. */
export function validateGstinOptional(value: string | null | undefined): string | null {
  const gstin = normalizeGstin(value);
  if (gstin === '') return null;
  if (gstin.length !== FIELD_LIMITS.GSTIN_LENGTH) return `GSTIN must be exactly ${FIELD_LIMITS.GSTIN_LENGTH} characters`;
  if (!GSTIN_PATTERN.test(gstin)) return `Enter a valid GSTIN (${GSTIN_HINT})`;
  return null;
}

/**
 * The check character for the first 14 characters: each value (0-9, A-Z as
 * 0-35) times 1 at odd and 2 at even positions, each product adding its
 * quotient and remainder by 36; the character at (36 − sum mod 36) mod 36.
 */
export function gstinCheckCharacter(first14: string): string | null {
  if (first14.length !== 14) return null;
  let sum = 0;
  for (let i = 0; i < 14; i += 1) {
    const value = ALPHABET.indexOf(first14.charAt(i));
    if (value < 0) return null;
    const product = value * (i % 2 === 0 ? 1 : 2);
    sum += Math.floor(product / 36) + (product % 36);
  }
  return ALPHABET.charAt((36 - (sum % 36)) % 36);
}

/** Right form and right check character. */
export function isValidGstin(value: string | null | undefined): boolean {
  const gstin = normalizeGstin(value);
  if (!GSTIN_PATTERN.test(gstin)) return false;
  return gstinCheckCharacter(gstin.slice(0, 14)) === gstin.charAt(14);
}

/** The state code a GSTIN begins with, or null when it does not begin with two digits. */
export function gstinStateCode(value: string | null | undefined): string | null {
  const gstin = normalizeGstin(value);
  return /^\d{2}/.test(gstin) ? gstin.slice(0, 2) : null;
}
