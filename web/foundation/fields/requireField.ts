import { validateEmail } from './email';
import { validateGstinOptional } from './gstin';
import { validateCustomerNameOptional, validateOrganizationName, validatePersonName } from './names';
import { validateSecurePassword } from './password';
import { validatePhoneOptional, validatePhoneRequired } from './phone';

/*
 * The form-side checks: each answers the sentence to show, or null.
 */

export function requireField(value: string | null | undefined, label: string): string | null {
  return (value ?? '').trim() === '' ? `Please fill in ${label.toLowerCase()}` : null;
}

export function requireSelect(value: string | number | null | undefined, label: string): string | null {
  return value === null || value === undefined || value === '' ? `Please select ${label.toLowerCase()}` : null;
}

function capitalise(label: string): string {
  return label.charAt(0).toUpperCase() + label.slice(1);
}

export function requirePersonName(value: string | null | undefined, label = 'name'): string | null {
  return validatePersonName(value, capitalise(label));
}

export const requireEmail = validateEmail;
export const requirePhone = validatePhoneRequired;
export const requirePhoneOptional = validatePhoneOptional;
export const requireGstinOptional = validateGstinOptional;
export const requireOrganizationName = validateOrganizationName;
export const requireSecurePassword = validateSecurePassword;
export const requireCustomerNameOptional = validateCustomerNameOptional;

/** The first sentence of a list of checks, or null when every check passed. */
export function firstValidationIssue(issues: ReadonlyArray<string | null | undefined>): string | null {
  for (const issue of issues) if (issue !== null && issue !== undefined) return issue;
  return null;
}
