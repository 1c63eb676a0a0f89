/**
 * The sign-in page leaves by itself when a session is already there: inside the shell when the
 * token file holds a token or the offline ticket is usable, in a browser whenever the cloud says so.
 * Within 20 s of the last such redirect it does not try again (a page that sends the user back
 * here must not make the two pages bounce).
 */
import { useAuthStore } from '../session/authStore';
import {
  clearNativeAuthHandoff,
  markLoginAutoRedirectAttempt,
  shouldSkipLoginAutoRedirect,
} from '../session/handoffFlags';
import { loadNativeTokens } from '../session/nativeTokens';
import { canUseOfflineSessionTicket } from '../session/offlineTicket';
import { leaveForFirstPage } from '../session/passwordSignIn';
import { browserOnline, inNativeShell } from '../session/sessionRuntime';

async function holdsStoredToken(): Promise<boolean> {
  try {
    return Boolean((await loadNativeTokens())?.accessToken);
  } catch {
    return false;
  }
}

/**
 * The session may open the first page: confirmed by the cloud (and, online, without an error), or
 * opened from the offline ticket because the cloud could not be reached. A network that looks up
 * says nothing about the cloud (the shop's line can be down behind a working router), so the
 * ticket decides here as it does on every signed-in page.
 */
function sessionMayLeave(): boolean {
  const { status, sessionVerified, error } = useAuthStore.getState();
  if (status !== 'authenticated') return false;
  if (sessionVerified) return !browserOnline() || !error;
  return canUseOfflineSessionTicket();
}

export type AutoRedirectOutcome = 'skipped' | 'stayed' | 'left' | 'cancelled';

/**
 * Tries the automatic redirect once. `cancelled` is asked after every wait: a submission started
 * meanwhile, or the page going away, stops it.
 */
export async function runLoginAutoRedirect(
  callbackUrl: string,
  replace: (path: string) => void,
  cancelled: () => boolean,
): Promise<AutoRedirectOutcome> {
  if (shouldSkipLoginAutoRedirect()) {
    clearNativeAuthHandoff();
    return 'skipped';
  }
  if (inNativeShell() && !canUseOfflineSessionTicket() && !(await holdsStoredToken())) {
    clearNativeAuthHandoff();
    return 'stayed';
  }
  if (cancelled()) return 'cancelled';
  await useAuthStore.getState().bootstrap();
  if (cancelled()) return 'cancelled';
  if (!sessionMayLeave()) {
    clearNativeAuthHandoff();
    return 'stayed';
  }
  if (!leaveForFirstPage(callbackUrl, replace)) {
    clearNativeAuthHandoff();
    return 'stayed';
  }
  markLoginAutoRedirectAttempt();
  return 'left';
}
