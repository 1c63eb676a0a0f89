'use client';

/**
 * The guards of signed-in pages: start the session once, keep it confirmed, and send a signed-out
 * visitor to the sign-in page (inside the shell only after the stored tokens had their chance).
 */
import { usePathname, useRouter } from 'next/navigation';
import { useEffect, useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useAuthStore } from './authStore';
import { bootstrapSettled, isAuthBootstrapInFlight, runBootstrap } from './bootstrap';
import { readNativeDisplayCache } from './displayCache';
import { clearLoginAutoRedirectGuard, clearNativeAuthHandoff, isNativeAuthHandoffPending } from './handoffFlags';
import { loadNativeTokens } from './nativeTokens';
import { canUseOfflineSessionTicket, enforceNativeOfflineSessionPolicy } from './offlineTicket';
import { isNativeAppSessionReady, refreshSessionIfNeededForSync } from './sessionReadiness';
import { inNativeShell, wait } from './sessionRuntime';
import type { SessionUser } from './sessionTypes';

/** Pages a signed-out visitor may stay on. */
const PUBLIC_PATHS = ['/pricing', '/login', '/register', '/forgot-password', '/reset-password', '/verify-email', '/invite'];

export const NATIVE_GUARD_RETRIES = 3;
export const NATIVE_GUARD_RETRY_GAP_MS = 700;

function under(path: string, prefix: string): boolean {
  return path === prefix || path.startsWith(`${prefix}/`);
}

export function isPublicPath(path: string): boolean {
  return path === '/' || path === '' || PUBLIC_PATHS.some((prefix) => under(path, prefix));
}

/** Runs `bootstrap` once while the store is not initialised. */
export function useAuthInit(): void {
  const initialized = useAuthStore((state) => state.initialized);
  useEffect(() => {
    if (!initialized) void runBootstrap();
  }, [initialized]);
}

export interface RequireAuthResult {
  user: SessionUser | null;
  activeOrganizationId: string | null;
  activeOrganizationName: string | null;
  role: string | null;
  loading: boolean;
  authenticated: boolean;
}

function currentPathWithQuery(pathname: string): string {
  if (typeof window === 'undefined') return pathname;
  return `${window.location.pathname}${window.location.search}`;
}

async function holdsStoredToken(): Promise<boolean> {
  try {
    return Boolean((await loadNativeTokens())?.accessToken);
  } catch {
    return false;
  }
}

export function useRequireAuth(): RequireAuthResult {
  const state = useAuthStore(
    useShallow((s) => ({
      user: s.user,
      activeOrganizationId: s.activeOrganizationId,
      activeOrganizationName: s.activeOrganizationName,
      role: s.role,
      status: s.status,
      initialized: s.initialized,
      sessionVerified: s.sessionVerified,
    })),
  );
  const pathname = usePathname() ?? '';
  const router = useRouter();
  // A decision that had to wait for a running bootstrap is taken again once it has finished.
  const [recheck, setRecheck] = useState(0);
  // The native retries of one path; a newer attempt (another path) makes an older one's result void.
  const attemptRef = useRef<{ id: number; path: string; running: boolean; sentToLogin: boolean }>({
    id: 0,
    path: '',
    running: false,
    sentToLogin: false,
  });

  useEffect(() => {
    const native = inNativeShell();
    if (native && enforceNativeOfflineSessionPolicy() === 'expired' && state.status !== 'unauthenticated') {
      // Thirty days without the cloud confirming the session: it ends here, as it would at a start,
      // and the sign-in page tells why.
      void useAuthStore
        .getState()
        .logout()
        .catch(() => undefined);
      return;
    }
    if (!state.initialized) void runBootstrap();
    else if (native) void refreshSessionIfNeededForSync();

    if (!state.initialized || state.status === 'authenticating') return;
    if (isNativeAuthHandoffPending() && state.status !== 'unauthenticated') return;

    if (state.status === 'unauthenticated' && isAuthBootstrapInFlight()) {
      let live = true;
      void bootstrapSettled().then(() => live && setRecheck((n) => n + 1));
      return () => {
        live = false;
      };
    }

    if (state.status === 'unauthenticated') {
      if (isPublicPath(pathname)) return;
      const toLogin = () => {
        clearNativeAuthHandoff();
        router.replace(`/login?callbackUrl=${encodeURIComponent(currentPathWithQuery(pathname))}`);
      };
      if (!native) {
        toLogin();
        return;
      }
      if (canUseOfflineSessionTicket() || readNativeDisplayCache()) return;
      const current = attemptRef.current;
      // The retries' own bootstraps change the state; they must not start retries of their own,
      // and a page already sent to sign in is not tried again.
      if (current.path === pathname && (current.running || current.sentToLogin)) return;
      const attempt = { id: current.id + 1, path: pathname, running: true, sentToLogin: false };
      attemptRef.current = attempt;
      const superseded = () => attemptRef.current !== attempt;
      void (async () => {
        try {
          if (await holdsStoredToken()) {
            for (let round = 1; round <= NATIVE_GUARD_RETRIES; round += 1) {
              await runBootstrap();
              if (superseded() || isNativeAppSessionReady()) return;
              if (round < NATIVE_GUARD_RETRIES && useAuthStore.getState().status !== 'unauthenticated') {
                await wait(NATIVE_GUARD_RETRY_GAP_MS);
              }
            }
          }
          if (!superseded() && useAuthStore.getState().status === 'unauthenticated') {
            attempt.sentToLogin = true;
            toLogin();
          }
        } finally {
          attempt.running = false;
        }
      })();
      return;
    }

    if (state.status === 'authenticated') {
      clearLoginAutoRedirectGuard();
      if (!state.activeOrganizationId && !under(pathname, '/onboarding') && !under(pathname, '/ops')) {
        router.replace('/onboarding');
      }
    }
  }, [state.initialized, state.status, state.sessionVerified, state.activeOrganizationId, pathname, router, recheck]);

  const ready = isNativeAppSessionReady({
    initialized: state.initialized,
    status: state.status,
    sessionVerified: state.sessionVerified,
    bootstrapInFlight: isAuthBootstrapInFlight(),
  });
  const loading =
    !state.initialized ||
    state.status === 'idle' ||
    state.status === 'authenticating' ||
    (state.status === 'loading' && !ready);
  const authenticated = state.status === 'authenticated' || (state.status === 'loading' && ready && state.user !== null);

  return {
    user: state.user,
    activeOrganizationId: state.activeOrganizationId,
    activeOrganizationName: state.activeOrganizationName,
    role: state.role,
    loading,
    authenticated,
  };
}
