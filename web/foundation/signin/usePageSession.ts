'use client';

import { useShallow } from 'zustand/react/shallow';
import { useNativeShell } from '../root/useNativeShell';
import { useAuthStore } from '../session/authStore';
import { useWebSessionStore } from '../session/webSessionClient';

export interface PageSession {
  /** The answer is known (the session was read). */
  ready: boolean;
  signedIn: boolean;
  email: string | null;
}

/**
 * Who is signed in, for the join and invitation pages: in a browser the cookie session client,
 * inside the shell the session store (whose session is the token file).
 */
export function usePageSession(): PageSession {
  const native = useNativeShell();
  const web = useWebSessionStore(useShallow((s) => ({ status: s.status, email: s.user?.email ?? null })));
  const store = useAuthStore(
    useShallow((s) => ({ initialized: s.initialized, status: s.status, email: s.user?.email ?? null })),
  );
  if (native) {
    const ready = store.initialized && store.status !== 'loading' && store.status !== 'authenticating';
    return { ready, signedIn: store.status === 'authenticated', email: store.email };
  }
  return { ready: web.status !== 'loading', signedIn: web.status === 'authenticated', email: web.email };
}
