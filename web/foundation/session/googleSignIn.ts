/**
 * Google sign-in inside the shell: the web view goes to the cloud, which runs Google's consent and
 * returns the web view to its "done" page with a one-time exchange code; that code becomes tokens.
 */
import { isApiClientError } from '../api/ApiClientError';
import { apiFetch } from '../api/apiFetch';
import { getCloudOrigin } from '../api/cloudOrigin';
import { DEFAULT_APP_ROUTE, GOOGLE_NATIVE_DONE_PATH } from '../shell/navigation';
import { getNativeAccessToken } from './accessToken';
import { useAuthStore } from './authStore';
import {
  beginNativeAuthHandoff,
  clearHandledOAuthCode,
  clearNativeGoogleAttempt,
  markNativeGoogleAttemptPending,
  markOAuthCodeHandled,
  readHandledOAuthCode,
} from './handoffFlags';
import { saveNativeTokens } from './nativeTokens';
import { safeSameOriginPath } from './safeCallbackPath';
import { establishNativeAuthSessionAfterTokens, probeSession } from './sessionChecks';
import { inNativeShell } from './sessionRuntime';

export const GOOGLE_ONLY_IN_APP_TEXT = 'Native Google sign-in is only available in the mobile or desktop app';
export const GOOGLE_START_FAILED_TEXT =
  'Google sign-in could not start. Check internet connection, then try again or use email/password.';
export const GOOGLE_UNABLE_TEXT = 'Unable to complete Google sign-in. Please try again.';
export const GOOGLE_NO_SESSION_TEXT = 'Google sign-in failed — no session from server';
export const GOOGLE_EXCHANGE_TIMEOUT_MS = 25_000;

const GOOGLE_ERROR_TEXTS: Readonly<Record<string, string>> = {
  access_denied: 'Google sign-in was cancelled',
  invalid_state: 'Sign-in session expired — try again',
  missing_code: 'Google sign-in did not complete',
  oauth_failed: 'Google sign-in failed — try email/password',
};
const GOOGLE_OTHER_ERROR_TEXT = 'Google sign-in failed';
const GOOGLE_NO_CODE_TEXT = 'Google sign-in did not complete';

/** A callback the cloud may return to: a path of this application, else the dashboard. */
function callbackPathOrDefault(value: string | null | undefined): string {
  return safeSameOriginPath(value) ?? DEFAULT_APP_ROUTE;
}

/** Sends the web view to the cloud's Google start; it returns to the done page. */
export function startNativeGoogleSignIn(
  callbackUrl: string | null | undefined,
  open: (url: string) => void = (url) => window.location.assign(url),
): void {
  if (!inNativeShell()) throw new Error(GOOGLE_ONLY_IN_APP_TEXT);
  const address =
    `${getCloudOrigin()}/api/v1/auth/google/native/start?callbackUrl=` +
    `${encodeURIComponent(callbackPathOrDefault(callbackUrl))}&platform=desktop`;
  if (!address.startsWith('https://')) throw new Error(GOOGLE_START_FAILED_TEXT);
  markNativeGoogleAttemptPending();
  open(address);
}

export type NativeOAuthCallback =
  | { ok: true; code: string; callbackUrl: string }
  | { ok: false; message: string };

/** The done page's address read: null for any other address. */
export function parseNativeOAuthCallbackUrl(url: string): NativeOAuthCallback | null {
  let parsed: URL;
  try {
    parsed = new URL(url, 'https://callback.invalid');
  } catch {
    return null;
  }
  const path = parsed.pathname.length > 1 ? parsed.pathname.replace(/\/$/, '') : parsed.pathname;
  if (!path.endsWith(GOOGLE_NATIVE_DONE_PATH)) return null;
  const error = parsed.searchParams.get('error');
  if (error) return { ok: false, message: GOOGLE_ERROR_TEXTS[error] ?? GOOGLE_OTHER_ERROR_TEXT };
  const code = parsed.searchParams.get('code');
  if (!code) return { ok: false, message: GOOGLE_NO_CODE_TEXT };
  return { ok: true, code, callbackUrl: callbackPathOrDefault(parsed.searchParams.get('callbackUrl')) };
}

// One exchange per code, shared by concurrent calls; one navigation per code in this page.
const exchanges = new Map<string, Promise<void>>();
const navigatedCodes = new Set<string>();

function navigateOnce(code: string, callbackUrl: string, navigate: (path: string) => void): void {
  if (navigatedCodes.has(code)) return;
  navigatedCodes.add(code);
  beginNativeAuthHandoff();
  navigate(callbackUrl);
}

async function sessionFromStoredTokens(): Promise<boolean> {
  try {
    if ((await getNativeAccessToken()) && (await establishNativeAuthSessionAfterTokens())) return true;
  } catch {
    // Fall through to asking the cloud directly.
  }
  return probeSession();
}

function exchangeFailureText(error: unknown): string {
  if (isApiClientError(error) && error.status < 500) return error.message;
  return GOOGLE_UNABLE_TEXT;
}

async function exchange(code: string): Promise<void> {
  clearNativeGoogleAttempt();
  let answer: { native?: Record<string, unknown> } | null;
  try {
    answer = await apiFetch('/api/v1/auth/google/native/exchange', {
      method: 'POST',
      body: JSON.stringify({ code }),
      timeoutMs: GOOGLE_EXCHANGE_TIMEOUT_MS,
    });
  } catch (error) {
    // A code spent by an earlier attempt of this window may already have produced our session.
    if (isApiClientError(error) && error.code === 'EXCHANGE_ALREADY_USED') {
      if (await sessionFromStoredTokens()) {
        markOAuthCodeHandled(code);
        return;
      }
      throw new Error(GOOGLE_UNABLE_TEXT);
    }
    throw new Error(exchangeFailureText(error));
  }
  if (!answer?.native || typeof answer.native !== 'object') throw new Error(GOOGLE_NO_SESSION_TEXT);
  try {
    await saveNativeTokens(answer.native);
    if (!(await establishNativeAuthSessionAfterTokens())) throw new Error(GOOGLE_UNABLE_TEXT);
  } catch {
    clearHandledOAuthCode();
    throw new Error(GOOGLE_UNABLE_TEXT);
  }
  markOAuthCodeHandled(code);
}

/**
 * Finishes a Google sign-in from the done page's address: "skipped" for any other address;
 * otherwise the session starts (or is found already started for this code) and `navigate` opens
 * the callback once. Failures are thrown with the sentence to show.
 */
export async function finishNativeGoogleOAuthFromUrl(url: string, navigate: (path: string) => void): Promise<'skipped' | 'done'> {
  const callback = parseNativeOAuthCallbackUrl(url);
  if (!callback) return 'skipped';
  if (!callback.ok) throw new Error(callback.message);
  const { code, callbackUrl } = callback;

  if (readHandledOAuthCode() === code && (useAuthStore.getState().status === 'authenticated' || (await probeSession()))) {
    navigateOnce(code, callbackUrl, navigate);
    return 'done';
  }

  let running = exchanges.get(code);
  if (!running) {
    running = exchange(code).finally(() => exchanges.delete(code));
    exchanges.set(code, running);
  }
  await running;
  navigateOnce(code, callbackUrl, navigate);
  return 'done';
}
