/**
 * The browser's cookie session with the cloud: read it, sign in with credentials, sign out, and
 * re-check it every five minutes (never on window focus, which would flood the cloud with reads).
 * Inside the shell the session is the token file instead; sign-out still ends any cookie session.
 */
import { create } from 'zustand';
import { ApiClientError } from '../api/ApiClientError';
import { refusalFromBody, parseAnswerBody } from '../api/answerEnvelope';
import { nativeFetchInit } from '../api/nativeFetchInit';
import { resolveAppFetchUrl } from '../api/pageAddresses';
import { navigateBundledShellRoute } from '../shell/navigation';
import { readSessionUser, type SessionUser } from './sessionTypes';

export const WEB_SESSION_RECHECK_MS = 300_000;

export type WebSessionStatus = 'loading' | 'authenticated' | 'unauthenticated';

export interface WebSessionState {
  status: WebSessionStatus;
  user: SessionUser | null;
  activeOrganizationId: string | null;
}

export const useWebSessionStore = create<WebSessionState>()(() => ({
  status: 'loading',
  user: null,
  activeOrganizationId: null,
}));

async function send(path: string, init: RequestInit = {}): Promise<{ ok: boolean; status: number; body: unknown }> {
  const response = await fetch(resolveAppFetchUrl(path), nativeFetchInit(init));
  return { ok: response.ok, status: response.status, body: parseAnswerBody(await response.text()) };
}

function dataOf(body: unknown): Record<string, unknown> | null {
  const data = (body as { data?: unknown } | null)?.data;
  return typeof data === 'object' && data !== null ? (data as Record<string, unknown>) : null;
}

/** Reads the cookie session; a failed read leaves the last known state. */
export async function refreshWebSession(): Promise<WebSessionState> {
  try {
    const answer = await send('/api/auth/session', { method: 'GET' });
    if (!answer.ok) return useWebSessionStore.getState();
    const data = dataOf(answer.body);
    const user = readSessionUser(data?.user);
    const next: WebSessionState = user
      ? {
          status: 'authenticated',
          user,
          activeOrganizationId: typeof data?.activeOrganizationId === 'string' && data.activeOrganizationId !== '' ? data.activeOrganizationId : null,
        }
      : { status: 'unauthenticated', user: null, activeOrganizationId: null };
    useWebSessionStore.setState(next);
    return next;
  } catch {
    return useWebSessionStore.getState();
  }
}

export type CredentialSignIn =
  | { email: string; password: string; totpCode?: string }
  | { mfaToken: string; totpCode: string };

/** A refusal is an ApiClientError; a network failure is the error itself. */
export type CredentialSignInResult = { ok: true } | { ok: false; error: unknown };

/** Signs in with credentials; the cloud sets the session cookie on success. */
export async function webSessionSignIn(credentials: CredentialSignIn): Promise<CredentialSignInResult> {
  let answer: { ok: boolean; status: number; body: unknown };
  try {
    answer = await send('/api/auth/callback/credentials', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(credentials),
    });
  } catch (error) {
    return { ok: false, error };
  }
  const data = dataOf(answer.body);
  // A second step still open is no session yet.
  if (!answer.ok || !data || data.requiresTotp === true) {
    return { ok: false, error: answer.ok ? new ApiClientError(401, 'INVALID_TOTP', 'Invalid authenticator code') : refusalFromBody(answer.status, answer.body) };
  }
  await refreshWebSession();
  return { ok: true };
}

export interface WebSessionSignOutOptions {
  /** Open this page afterwards; false stays on the page. */
  redirect?: boolean;
  callbackUrl?: string;
}

/** Ends the cookie session (a failure to reach the cloud still forgets it here). */
export async function webSessionSignOut({ redirect = true, callbackUrl = '/login' }: WebSessionSignOutOptions = {}): Promise<void> {
  try {
    await send('/api/auth/signout', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' });
  } catch {
    // The cookie ends with the cloud's own session expiry; this page is signed out either way.
  }
  useWebSessionStore.setState({ status: 'unauthenticated', user: null, activeOrganizationId: null });
  if (!redirect || typeof window === 'undefined') return;
  if (!navigateBundledShellRoute(callbackUrl)) window.location.assign(callbackUrl);
}

/** Starts the browser's Google sign-in at the cloud, which returns to the callback path. */
export function webSessionGoogleSignIn(callbackPath: string, open: (url: string) => void = (url) => window.location.assign(url)): void {
  open(resolveAppFetchUrl(`/api/auth/signin/google?callbackUrl=${encodeURIComponent(callbackPath)}`));
}

/** Re-checks the session every five minutes until the answer is called. */
export function startWebSessionRecheck(intervalMs = WEB_SESSION_RECHECK_MS): () => void {
  void refreshWebSession();
  const timer = setInterval(() => void refreshWebSession(), intervalMs);
  return () => clearInterval(timer);
}
