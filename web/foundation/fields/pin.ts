import { FIELD_LIMITS } from './fieldLimits';

export function formatIndianPinInput(value: string): string {
  return value.replace(/\D/g, '').slice(0, FIELD_LIMITS.INDIAN_PIN_DIGITS);
}

export function validateIndianPin(value: string | null | undefined): string | null {
  const digits = (value ?? '').replace(/\D/g, '');
  if (digits === '') return 'PIN code is required';
  if (digits.length !== FIELD_LIMITS.INDIAN_PIN_DIGITS) return `PIN code must be ${FIELD_LIMITS.INDIAN_PIN_DIGITS} digits`;
  return null;
}
