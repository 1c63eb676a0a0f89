'use client';

import { usePathname } from 'next/navigation';
import { useEffect, useLayoutEffect, useRef, type ReactNode } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useAuthStore } from '../session/authStore';
import { nativeOfflineAuthPartialFromCache } from '../session/displayCache';
import { isNativeAuthHandoffPending } from '../session/handoffFlags';
import { isNativeAppSessionReady } from '../session/sessionReadiness';
import type { AuthStatus } from '../session/sessionTypes';
import { NativeSigningInScreen } from './NativeSigningInScreen';
import { isGateSignInPath, isLoginPath } from './signInPaths';
import { useNativeShell } from './useNativeShell';

// Layout effects warn while the pages are rendered at build time; there is no paint to beat there.
const useBeforePaint = typeof window === 'undefined' ? useEffect : useLayoutEffect;

const SETTLED: readonly AuthStatus[] = ['authenticated', 'error', 'unauthenticated'];

/** Whether the "Signing you in…" layer covers the page. */
export function showsSigningInLayer(status: AuthStatus, pathname: string, handoffPending: boolean): boolean {
  if (status === 'authenticating') return true;
  return !isLoginPath(pathname) && handoffPending && !SETTLED.includes(status);
}

/**
 * Inside a native shell: starts the session, opens the last organisation from the display cache
 * before the first paint, and covers the page while a sign-in hands over to it. Elsewhere the page
 * passes through untouched.
 */
export function NativeSessionGate({ children }: { children: ReactNode }) {
  const native = useNativeShell();
  const pathname = usePathname() ?? '';
  const { status, initialized, sessionVerified } = useAuthStore(
    useShallow((s) => ({ status: s.status, initialized: s.initialized, sessionVerified: s.sessionVerified })),
  );

  const cacheChecked = useRef(false);
  useBeforePaint(() => {
    if (!native || cacheChecked.current) return;
    cacheChecked.current = true;
    const store = useAuthStore.getState();
    if (!store.initialized || !store.sessionVerified) {
      const partial = nativeOfflineAuthPartialFromCache();
      if (partial) useAuthStore.setState(partial);
    }
    // The session starts once; the cached state above only stands in until the cloud answers.
    if (!store.initialized) void store.bootstrap();
  }, [native]);

  // A sign-in handing over to its first page keeps asking until the session is ready.
  useEffect(() => {
    if (!native || isGateSignInPath(pathname) || !initialized || !isNativeAuthHandoffPending()) return;
    if (isNativeAppSessionReady()) return;
    void useAuthStore.getState().bootstrap();
  }, [native, pathname, status, initialized, sessionVerified]);

  const covered = native && showsSigningInLayer(status, pathname, isNativeAuthHandoffPending());
  return (
    <>
      {children}
      {covered ? <NativeSigningInScreen /> : null}
    </>
  );
}
