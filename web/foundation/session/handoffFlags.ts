/**
 * Session-storage flags of the sign-in hand-off: they live for the window's browser session only,
 * so a restart never finds a sign-in half-way.
 */
import {
  LOGIN_AUTO_REDIRECT_AT_KEY,
  NATIVE_AUTH_HANDOFF_KEY,
  NATIVE_OAUTH_HANDLED_KEY,
  NATIVE_OAUTH_NOTICE_EVENT,
  NATIVE_OAUTH_NOTICE_KEY,
  NATIVE_OAUTH_PENDING_KEY,
} from './storageKeys';
import { readText, removeKey, writeText } from './webStorage';

export function beginNativeAuthHandoff(): void {
  writeText('session', NATIVE_AUTH_HANDOFF_KEY, '1');
}

export function clearNativeAuthHandoff(): void {
  removeKey('session', NATIVE_AUTH_HANDOFF_KEY);
}

export function isNativeAuthHandoffPending(): boolean {
  return readText('session', NATIVE_AUTH_HANDOFF_KEY) === '1';
}

export function markNativeGoogleAttemptPending(): void {
  writeText('session', NATIVE_OAUTH_PENDING_KEY, '1');
}

export function isNativeGoogleAttemptPending(): boolean {
  return readText('session', NATIVE_OAUTH_PENDING_KEY) === '1';
}

export function clearNativeGoogleAttempt(): void {
  removeKey('session', NATIVE_OAUTH_PENDING_KEY);
}

/** Leaves a Google sign-in message for the sign-in page and tells an open one at once. */
export function setNativeOAuthNotice(message: string): void {
  writeText('session', NATIVE_OAUTH_NOTICE_KEY, message);
  if (typeof window !== 'undefined') window.dispatchEvent(new CustomEvent(NATIVE_OAUTH_NOTICE_EVENT, { detail: message }));
}

/** The waiting Google sign-in message, removed as it is read. */
export function consumeNativeOAuthNotice(): string | null {
  const message = readText('session', NATIVE_OAUTH_NOTICE_KEY);
  removeKey('session', NATIVE_OAUTH_NOTICE_KEY);
  return message === '' ? null : message;
}

export function readHandledOAuthCode(): string | null {
  return readText('session', NATIVE_OAUTH_HANDLED_KEY);
}

export function markOAuthCodeHandled(code: string): void {
  writeText('session', NATIVE_OAUTH_HANDLED_KEY, code);
}

export function clearHandledOAuthCode(): void {
  removeKey('session', NATIVE_OAUTH_HANDLED_KEY);
}

/** The sign-in page redirects by itself at most once in this window. */
export const LOGIN_AUTO_REDIRECT_GUARD_MS = 20_000;

// Kept in memory as well: a storage that refuses must not let the page redirect in a loop.
let lastAutoRedirectAt: number | null = null;

export function markLoginAutoRedirectAttempt(now = Date.now()): void {
  lastAutoRedirectAt = now;
  writeText('session', LOGIN_AUTO_REDIRECT_AT_KEY, String(now));
}

export function clearLoginAutoRedirectGuard(): void {
  lastAutoRedirectAt = null;
  removeKey('session', LOGIN_AUTO_REDIRECT_AT_KEY);
}

/** True within 20 s of the previous automatic redirect. */
export function shouldSkipLoginAutoRedirect(now = Date.now()): boolean {
  const stored = Number(readText('session', LOGIN_AUTO_REDIRECT_AT_KEY));
  const last = Math.max(lastAutoRedirectAt ?? 0, Number.isFinite(stored) ? stored : 0);
  return last > 0 && now - last < LOGIN_AUTO_REDIRECT_GUARD_MS;
}
