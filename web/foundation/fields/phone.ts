import { FIELD_LIMITS } from './fieldLimits';

const LOCAL_DIGITS = FIELD_LIMITS.PHONE_MIN_DIGITS;

/**
 * The ten local digits of an Indian mobile number written with or without the
 * country code ("+91 98765 43210", "919876543210") or the trunk "0"
 * ("09876543210"); the empty text when it is not ten digits.
 */
export function indianLocalMobileDigits(text: string | null | undefined): string {
  let digits = (text ?? '').replace(/\D/g, '');
  if (digits.length === 12 && digits.startsWith('91')) digits = digits.slice(2);
  else if (digits.length === 11 && digits.startsWith('0')) digits = digits.slice(1);
  return digits.length === LOCAL_DIGITS ? digits : '';
}

export function validatePhoneOptional(value: string | null | undefined): string | null {
  if ((value ?? '').trim() === '') return null;
  const local = indianLocalMobileDigits(value);
  if (local === '') return 'Enter a 10-digit mobile number';
  if (!/^[6-9]/.test(local)) return 'Indian mobile numbers start with 6, 7, 8, or 9';
  return null;
}

export function validatePhoneRequired(value: string | null | undefined): string | null {
  if ((value ?? '').trim() === '') return 'Mobile number is required';
  return validatePhoneOptional(value);
}

/**
 * The mobile field as the user types or pastes: digits only, at most ten. When
 * there are more than ten digits, a leading country code "91" or trunk "0" is
 * dropped before cutting, so a pasted "+91 98765 43210" becomes "9876543210"
 * rather than "9198765432" (and typing the "+91" by hand ends the same way).
 */
export function formatIndianMobileDigitsInput(text: string): string {
  let digits = text.replace(/\D/g, '');
  while (digits.length > LOCAL_DIGITS) {
    if (digits.startsWith('91')) digits = digits.slice(2);
    else if (digits.startsWith('0')) digits = digits.slice(1);
    else break;
  }
  return digits.slice(0, LOCAL_DIGITS);
}

export const formatPhoneInput = formatIndianMobileDigitsInput;
