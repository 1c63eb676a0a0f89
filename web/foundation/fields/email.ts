import { EMAIL_PATTERN, FIELD_LIMITS } from './fieldLimits';

export const EMAIL_TOO_LONG = `Email must be at most ${FIELD_LIMITS.EMAIL_MAX} characters`;
export const EMAIL_INVALID = 'Please enter a valid email address';

export function validateEmail(value: string | null | undefined): string | null {
  const email = (value ?? '').trim();
  if (email === '') return 'Please enter your email address';
  if (email.length > FIELD_LIMITS.EMAIL_MAX) return EMAIL_TOO_LONG;
  if (!EMAIL_PATTERN.test(email)) return EMAIL_INVALID;
  return null;
}

export function validateEmailOptional(value: string | null | undefined): string | null {
  return (value ?? '').trim() === '' ? null : validateEmail(value);
}

export function normalizeEmail(value: string | null | undefined): string {
  return (value ?? '').trim().toLowerCase();
}

/** While typing: blanks never belong in an address, and it cannot grow past the limit. */
export function formatEmailInput(value: string): string {
  return value.replace(/\s/g, '').slice(0, FIELD_LIMITS.EMAIL_MAX);
}
