/**
 * Asking the cloud whether a session exists, and turning freshly saved tokens into a started
 * session.
 */
import { apiFetch } from '../api/apiFetch';
import { useAuthStore } from './authStore';
import { runBootstrap } from './bootstrap';
import { issueOfflineSessionTicket } from './offlineTicket';
import { readSessionUser } from './sessionTypes';
import { wait } from './sessionRuntime';

export const PROBE_TIMEOUT_MS = 12_000;

/** One read of "/me": true when the cloud names a user (whose offline ticket is renewed). */
export async function probeSession({ timeoutMs = PROBE_TIMEOUT_MS }: { timeoutMs?: number } = {}): Promise<boolean> {
  try {
    const user = readSessionUser(await apiFetch('/api/v1/auth/me', { timeoutMs }));
    if (!user) return false;
    issueOfflineSessionTicket(user.id);
    return true;
  } catch {
    return false;
  }
}

/** Probes up to `tries` times, `gapMs` apart, until the cloud confirms the session. */
export async function waitForSession(tries = 12, gapMs = 100, timeoutMs = PROBE_TIMEOUT_MS): Promise<boolean> {
  for (let attempt = 1; attempt <= tries; attempt += 1) {
    if (await probeSession({ timeoutMs })) return true;
    if (attempt < tries) await wait(gapMs);
  }
  return false;
}

const ROUND_PAUSE_MS = 500;

/** After saving tokens: the cloud must see the session, and a bootstrap must sign the store in. */
export async function establishNativeAuthSessionAfterTokens(tries = 6): Promise<boolean> {
  if (!(await waitForSession(20, 150, PROBE_TIMEOUT_MS))) return false;
  for (let round = 1; round <= tries; round += 1) {
    await runBootstrap();
    const { status } = useAuthStore.getState();
    if (status === 'authenticated') return true;
    if (status === 'unauthenticated') {
      if (!(await probeSession())) return false;
      await runBootstrap();
      return useAuthStore.getState().status === 'authenticated';
    }
    await wait(ROUND_PAUSE_MS * round);
  }
  return useAuthStore.getState().status === 'authenticated';
}
