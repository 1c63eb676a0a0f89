/**
 * The cashier mode's exit PIN: whether one is set, checking it, and setting or resetting it.
 */
import { apiFetch } from '../api/apiFetch';

export const EXIT_PIN_PATH = '/api/v1/shop/cashier-mode/exit-pin';
export const EXIT_PIN_MAX_DIGITS = 8;
export const EXIT_PIN_MIN_DIGITS = 4;

export const EXIT_PIN_TEXTS = {
  pinLength: 'PIN must be 4–8 digits',
  mismatch: 'PINs do not match',
  fallbackError: 'Something went wrong',
} as const;

export type ExitPinMode = 'verify' | 'create' | 'reset';

/** Whether a PIN is set. A failed read is an error for the caller to show: it is never "no PIN". */
export async function fetchExitPinConfigured(): Promise<boolean> {
  const answer = await apiFetch<{ configured?: unknown }>(EXIT_PIN_PATH);
  if (typeof answer?.configured !== 'boolean') throw new Error(EXIT_PIN_TEXTS.fallbackError);
  return answer.configured;
}

export async function verifyExitPin(pin: string): Promise<void> {
  await apiFetch(EXIT_PIN_PATH, { method: 'POST', body: JSON.stringify({ pin }) });
}

/** Creates the PIN (no password) or resets it (with the user's login password). */
export async function saveExitPin(pin: string, loginPassword?: string): Promise<void> {
  const body = loginPassword === undefined ? { pin } : { pin, loginPassword: loginPassword.trim() };
  await apiFetch(EXIT_PIN_PATH, { method: 'PUT', body: JSON.stringify(body) });
}

/** What the PIN field keeps of typed text: digits only, at most eight. */
export function sanitizePinInput(text: string): string {
  return text.replace(/\D/g, '').slice(0, EXIT_PIN_MAX_DIGITS);
}

/** The first problem with the entered PIN, or null. */
export function exitPinProblem(mode: ExitPinMode, pin: string, confirm: string): string | null {
  if (!new RegExp(`^\\d{${EXIT_PIN_MIN_DIGITS},${EXIT_PIN_MAX_DIGITS}}$`).test(pin)) return EXIT_PIN_TEXTS.pinLength;
  if (mode !== 'verify' && pin !== confirm) return EXIT_PIN_TEXTS.mismatch;
  return null;
}

export function errorText(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return message.trim() !== '' ? message : EXIT_PIN_TEXTS.fallbackError;
}
