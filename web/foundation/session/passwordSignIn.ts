/**
 * Signing in with e-mail and password, and the authenticator-code step. Inside the shell the cloud
 * answers tokens for the token file; in a browser the cookie session client signs in.
 */
import { ApiClientError, isApiClientError } from '../api/ApiClientError';
import { apiFetch } from '../api/apiFetch';
import { normalizeEmail, validateEmail } from '../fields/email';
import { navigateBundledShellRoute } from '../shell/navigation';
import { useAuthStore } from './authStore';
import { runBootstrap } from './bootstrap';
import { beginNativeAuthHandoff, clearLoginAutoRedirectGuard, clearNativeAuthHandoff } from './handoffFlags';
import { saveNativeTokens } from './nativeTokens';
import { allowsNativeOfflineAppAccess } from './offlineTicket';
import { resolvePostAuthRedirectPath } from './postAuthRedirect';
import { establishNativeAuthSessionAfterTokens, waitForSession } from './sessionChecks';
import { browserOnline, inNativeShell } from './sessionRuntime';
import { webSessionSignIn } from './webSessionClient';

export const SIGN_IN_TIMEOUT_MS = 25_000;

export const OFFLINE_SIGN_IN_TEXT = 'Internet connection is required to sign in. Connect to Wi\u2011Fi or mobile data.';
export const PASSWORD_REQUIRED_TEXT = 'Please enter your password';
export const CODE_TOO_SHORT_TEXT = 'Enter the 6-digit code from Google Authenticator';
export const SESSION_NOT_STARTED_TEXT = 'Sign-in succeeded but your session could not start. Please try again.';
export const SESSION_NOT_STARTED_OFFLINE_TEXT = 'Sign-in succeeded but your session could not start. Check your connection and try again.';
export const INVALID_TOTP_TEXT = 'Invalid authenticator code';
export const LOGIN_FAILED_FALLBACK = 'Login failed. Check your email and password.';
export const VERIFICATION_FAILED_FALLBACK = 'Verification failed';

export type SignInOutcome =
  /** A rule of the form failed; nothing was sent. */
  | { kind: 'warning'; message: string }
  /** The account has a second factor: ask for the code with this token. */
  | { kind: 'code-step'; mfaToken: string }
  /** The code step expired: back to the password step with the cloud's sentence. */
  | { kind: 'password-step'; message: string }
  | { kind: 'signed-in' };

interface LoginAnswer {
  requiresTotp?: boolean;
  mfaToken?: string;
  native?: Record<string, unknown>;
}

function sessionNotStarted(message: string): ApiClientError {
  return new ApiClientError(500, 'SESSION_NOT_CREATED', message);
}

function postLogin(body: Record<string, unknown>): Promise<LoginAnswer> {
  return apiFetch<LoginAnswer>('/api/v1/auth/login', {
    method: 'POST',
    body: JSON.stringify(body),
    timeoutMs: SIGN_IN_TIMEOUT_MS,
  });
}

function failureText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message.trim() !== '' ? error.message : fallback;
}

/** Shell: the answer carries tokens; they are saved and must turn into a started session. */
async function completeNativeLogin(answer: LoginAnswer): Promise<SignInOutcome> {
  if (answer?.requiresTotp && typeof answer.mfaToken === 'string') {
    useAuthStore.getState().cancelAuthenticating();
    return { kind: 'code-step', mfaToken: answer.mfaToken };
  }
  useAuthStore.getState().markAuthenticating();
  if (!answer?.native || typeof answer.native !== 'object') throw sessionNotStarted(SESSION_NOT_STARTED_TEXT);
  await saveNativeTokens(answer.native);
  if (!(await establishNativeAuthSessionAfterTokens())) throw sessionNotStarted(SESSION_NOT_STARTED_OFFLINE_TEXT);
  return { kind: 'signed-in' };
}

async function nativeAttempt(send: () => Promise<LoginAnswer>, fallback: string): Promise<SignInOutcome> {
  try {
    return await completeNativeLogin(await send());
  } catch (error) {
    useAuthStore.getState().failAuthenticating(failureText(error, fallback));
    throw error;
  }
}

async function finishBrowserSignIn(): Promise<SignInOutcome> {
  await waitForSession();
  await runBootstrap();
  return { kind: 'signed-in' };
}

export interface PasswordSignInInput {
  email: string;
  password: string;
}

/**
 * The password step. Warnings come back as an outcome; a refusal is thrown as the cloud's error
 * (the page shows it with "Login failed. Check your email and password." as the fallback).
 */
export async function signInWithPassword({ email: typed, password }: PasswordSignInInput): Promise<SignInOutcome> {
  const email = normalizeEmail(typed);
  const warning = validateEmail(email) ?? (password === '' ? PASSWORD_REQUIRED_TEXT : null);
  if (warning) return { kind: 'warning', message: warning };
  const native = inNativeShell();
  if (native && !browserOnline()) return { kind: 'warning', message: OFFLINE_SIGN_IN_TEXT };

  if (native) return nativeAttempt(() => postLogin({ email, password }), LOGIN_FAILED_FALLBACK);

  const probe = await postLogin({ email, password, probe: true });
  if (probe?.requiresTotp && typeof probe.mfaToken === 'string') return { kind: 'code-step', mfaToken: probe.mfaToken };
  const signedIn = await webSessionSignIn({ email, password });
  if (!signedIn.ok || !(await waitForSession())) {
    // The cookie client could not start the session; the API's own sign-in sets the same cookie.
    await postLogin({ email, password });
    if (!(await waitForSession())) throw sessionNotStarted(SESSION_NOT_STARTED_TEXT);
  }
  return finishBrowserSignIn();
}

export interface CodeSignInInput {
  mfaToken: string;
  code: string;
}

/** The authenticator-code step (the page shows a thrown failure with "Verification failed" as the fallback). */
export async function signInWithCode({ mfaToken, code: typed }: CodeSignInInput): Promise<SignInOutcome> {
  const totpCode = typed.replace(/\s/g, '');
  if (totpCode.length < 6) return { kind: 'warning', message: CODE_TOO_SHORT_TEXT };
  const native = inNativeShell();
  if (native && !browserOnline()) return { kind: 'warning', message: OFFLINE_SIGN_IN_TEXT };

  if (native) {
    useAuthStore.getState().markAuthenticating();
    try {
      return await nativeAttempt(() => postLogin({ mfaToken, totpCode }), VERIFICATION_FAILED_FALLBACK);
    } catch (error) {
      if (isApiClientError(error) && error.code === 'MFA_TOKEN_EXPIRED') return { kind: 'password-step', message: error.message };
      throw error;
    }
  }

  const signedIn = await webSessionSignIn({ mfaToken, totpCode });
  if (!signedIn.ok) {
    if (isApiClientError(signedIn.error) && signedIn.error.code === 'MFA_TOKEN_EXPIRED') {
      return { kind: 'password-step', message: signedIn.error.message };
    }
    throw new ApiClientError(401, 'INVALID_TOTP', INVALID_TOTP_TEXT);
  }
  return finishBrowserSignIn();
}

/**
 * Leaves the sign-in page for the first page, only for a signed-in store that the cloud verified
 * (or that may work offline). Inside the desktop shell the built-in page is opened through the
 * shell; elsewhere `replace` moves the page's own router. True when the page is being left.
 */
export function leaveForFirstPage(callbackUrl: string | null | undefined, replace: (path: string) => void): boolean {
  const { status, sessionVerified } = useAuthStore.getState();
  if (status !== 'authenticated' || !(sessionVerified || allowsNativeOfflineAppAccess())) return false;
  clearLoginAutoRedirectGuard();
  const target = resolvePostAuthRedirectPath(callbackUrl);
  if (inNativeShell()) {
    beginNativeAuthHandoff();
    if (navigateBundledShellRoute(target)) return true;
    clearNativeAuthHandoff();
  }
  replace(target);
  return true;
}
