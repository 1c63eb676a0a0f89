'use client';

import type { ReactNode } from 'react';
import { NativeStaticRoot, type RootPorts } from '@/foundation/root';
import { subscribeLocalDbErrors } from '@/local-first/db/localDbHealth';
import { useSyncStore } from '@/local-first/sync/useSyncStore';

// The foundation's root shows what the local-first engine reports, without depending on it.
const ROOT_PORTS: RootPorts = {
  subscribeLocalDataErrors: (listener) => subscribeLocalDbErrors((detail) => listener(detail.message)),
  sessionBlocked: {
    subscribe: (listener) => useSyncStore.subscribe(listener),
    getSnapshot: () => useSyncStore.getState().sessionBlocked,
  },
};

export function AppRoot({ children }: { children: ReactNode }) {
  return <NativeStaticRoot ports={ROOT_PORTS}>{children}</NativeStaticRoot>;
}
