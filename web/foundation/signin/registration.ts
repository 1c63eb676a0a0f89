import { validateEmail } from '../fields/email';
import { validateSecurePassword } from '../fields/password';
import { validatePhoneOptional } from '../fields/phone';
import { firstValidationIssue, requirePersonName } from '../fields/requireField';
import { REGISTER_TEXTS } from './signInTexts';

export interface RegistrationInput {
  name: string;
  email: string;
  phone: string;
  password: string;
  consent: boolean;
}

/** The first rule the form breaks, in the order the user reads the fields; null when it may be sent. */
export function registrationIssue({ name, email, phone, password, consent }: RegistrationInput): string | null {
  return firstValidationIssue([
    requirePersonName(name),
    validateEmail(email),
    validatePhoneOptional(phone),
    validateSecurePassword(password),
    consent ? null : REGISTER_TEXTS.consentMissing,
  ]);
}

/** The request body: trimmed texts, the phone and invitation only when given. */
export function registrationBody(input: RegistrationInput, inviteToken: string | null): Record<string, string> {
  const body: Record<string, string> = { name: input.name.trim(), email: input.email.trim(), password: input.password };
  if (input.phone.trim() !== '') body.phone = input.phone.trim();
  if (inviteToken) body.inviteToken = inviteToken;
  return body;
}
