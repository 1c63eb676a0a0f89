import { FIELD_LIMITS } from './fieldLimits';

/** The first rule a candidate password breaks, or null when it is acceptable. */
export function validateSecurePassword(value: string | null | undefined): string | null {
  const password = value ?? '';
  const length = [...password].length;
  if (length === 0) return 'Please enter your password';
  if (length < FIELD_LIMITS.PASSWORD_MIN) return `Password must be at least ${FIELD_LIMITS.PASSWORD_MIN} characters`;
  if (length > FIELD_LIMITS.PASSWORD_MAX) return `Password must be at most ${FIELD_LIMITS.PASSWORD_MAX} characters`;
  if (/\s/.test(password)) return 'Password cannot contain spaces';
  if (!/[a-z]/.test(password)) return 'Password must include a lowercase letter';
  if (!/[A-Z]/.test(password)) return 'Password must include an uppercase letter';
  if (!/[0-9]/.test(password)) return 'Password must include a number';
  return null;
}
