/**
 * Whether the pages may work with the session as it stands, and when it must be confirmed again.
 */
import { useAuthStore } from './authStore';
import { isAuthBootstrapInFlight, runBootstrap } from './bootstrap';
import { readNativeDisplayCache } from './displayCache';
import { allowsNativeOfflineAppAccess, canUseOfflineSessionTicket } from './offlineTicket';
import { browserOnline, inNativeShell } from './sessionRuntime';
import type { AuthStatus } from './sessionTypes';

export interface SessionReadinessInput {
  initialized: boolean;
  status: AuthStatus;
  sessionVerified: boolean;
  bootstrapInFlight: boolean;
}

function currentReadinessInput(): SessionReadinessInput {
  const { initialized, status, sessionVerified } = useAuthStore.getState();
  return { initialized, status, sessionVerified, bootstrapInFlight: isAuthBootstrapInFlight() };
}

/**
 * The pages may work: in a browser once the cloud confirmed the session; inside a native shell also
 * on the offline ticket (the cached organisation), before and while the cloud is asked.
 */
export function isNativeAppSessionReady(input: SessionReadinessInput = currentReadinessInput()): boolean {
  const { initialized, status, sessionVerified, bootstrapInFlight } = input;
  if (!inNativeShell()) return initialized && sessionVerified;
  if (!initialized) return canUseOfflineSessionTicket();
  if (sessionVerified) return true;
  if (status === 'authenticated' && canUseOfflineSessionTicket()) return true;
  return bootstrapInFlight && (canUseOfflineSessionTicket() || readNativeDisplayCache() !== null);
}

/** Synchronisation waits: the session is usable but the cloud has not confirmed it, and it could. */
export function requiresVerifiedSession(): boolean {
  const { initialized, status, sessionVerified } = useAuthStore.getState();
  if (!initialized || status !== 'authenticated' || sessionVerified || isAuthBootstrapInFlight()) return false;
  return !(allowsNativeOfflineAppAccess() && !browserOnline());
}

/** A failed confirmation is not repeated sooner than this, except when the network comes back. */
export const SESSION_RECHECK_MIN_GAP_MS = 30_000;

let lastRecheckAt: number | null = null;

/**
 * Confirms a settled but unverified session with the cloud (a bootstrap) when the browser is online
 * and none runs. Answers whether the session is verified afterwards.
 */
export async function refreshSessionIfNeededForSync({ force = false }: { force?: boolean } = {}): Promise<boolean> {
  const { initialized, status, sessionVerified } = useAuthStore.getState();
  if (sessionVerified) return true;
  const settled = initialized && (status === 'authenticated' || status === 'error');
  if (!settled || !browserOnline() || isAuthBootstrapInFlight()) return false;
  const now = Date.now();
  if (!force && lastRecheckAt !== null && now - lastRecheckAt < SESSION_RECHECK_MIN_GAP_MS) return false;
  lastRecheckAt = now;
  await runBootstrap();
  return useAuthStore.getState().sessionVerified;
}

let watching = false;

/** When the network returns, a session opened offline is confirmed with the cloud at once. */
export function watchNetworkForSessionCheck(): void {
  if (watching || typeof window === 'undefined') return;
  watching = true;
  window.addEventListener('online', () => void refreshSessionIfNeededForSync({ force: true }));
}
