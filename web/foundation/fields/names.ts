import { FIELD_LIMITS } from './fieldLimits';

const LOCALE = 'en-IN';

function titleWord(word: string): string {
  const lower = word.toLocaleLowerCase(LOCALE);
  const first = [...lower][0] ?? '';
  return first.toLocaleUpperCase(LOCALE) + lower.slice(first.length);
}

/** "  mEERA   ka " → "Meera Ka". */
export function formatCustomerNameInput(value: string): string {
  const trimmed = value.trim();
  if (trimmed === '') return '';
  return trimmed.split(/\s+/).map(titleWord).join(' ');
}

/** The same while typing, keeping one trailing blank so the next word can be started. */
export function formatCustomerNameLive(value: string): string {
  if (value === '') return '';
  if (value.trim() === '') return ' ';
  const formatted = formatCustomerNameInput(value);
  return /\s$/.test(value) ? `${formatted} ` : formatted;
}

function lengthRule(text: string, label: string, min: number, max: number): string | null {
  if (text.length < min) return `${label} must be at least ${min} characters`;
  if (text.length > max) return `${label} must be at most ${max} characters`;
  return null;
}

export function validatePersonName(value: string | null | undefined, label = 'Name'): string | null {
  const name = (value ?? '').trim();
  if (name === '') return `Please fill in ${label.toLowerCase()}`;
  return lengthRule(name, label, FIELD_LIMITS.PERSON_NAME_MIN, FIELD_LIMITS.PERSON_NAME_MAX);
}

export function validateOrganizationName(value: string | null | undefined): string | null {
  const name = (value ?? '').trim();
  if (name === '') return 'Please fill in organization name';
  return lengthRule(name, 'Organization name', FIELD_LIMITS.ORG_NAME_MIN, FIELD_LIMITS.ORG_NAME_MAX);
}

export function validateCustomerNameOptional(value: string | null | undefined): string | null {
  const name = (value ?? '').trim();
  if (name.length > FIELD_LIMITS.CUSTOMER_NAME_MAX) {
    return `Customer name must be at most ${FIELD_LIMITS.CUSTOMER_NAME_MAX} characters`;
  }
  return null;
}
