'use client';

import dynamic from 'next/dynamic';
import { usePathname } from 'next/navigation';
import type { ReactNode } from 'react';
import { installCashierRedirectRules } from '@/counter/cashier/cashierRedirectRules';
import { NativeStaticRoot, type RootPorts } from '@/foundation/root';
import { subscribeLocalDbErrors } from '@/local-first/db/localDbHealth';
import { useSyncStore } from '@/local-first/sync/useSyncStore';
import { connectLocalFirstEngine } from './connectLocalFirstEngine';
import { showsSignedInFrame } from './routeFrame';

// The signed-in frame (navigation, synchronisation, the organisation's tour) is a chunk of its own,
// loaded by the pages that show it: the sign-in page, the first a shop opens, does not carry it.
const SignedInFrame = dynamic(() => import('./SignedInFrame').then((m) => m.SignedInFrame));

connectLocalFirstEngine();
installCashierRedirectRules();

// The foundation's root shows what the local-first engine reports, without depending on it.
const ROOT_PORTS: RootPorts = {
  subscribeLocalDataErrors: (listener) => subscribeLocalDbErrors((detail) => listener(detail.message)),
  sessionBlocked: {
    subscribe: (listener) => useSyncStore.subscribe(listener),
    getSnapshot: () => useSyncStore.getState().sessionBlocked,
  },
};

/**
 * The signed-in frame is chosen here rather than in each area's layout, so that moving between
 * work areas keeps one frame (and one synchronisation schedule) instead of building a new one.
 */
function RouteFrame({ children }: { children: ReactNode }) {
  const pathname = usePathname() ?? '/';
  return showsSignedInFrame(pathname) ? <SignedInFrame>{children}</SignedInFrame> : <>{children}</>;
}

export function AppRoot({ children }: { children: ReactNode }) {
  return (
    <NativeStaticRoot ports={ROOT_PORTS}>
      <RouteFrame>{children}</RouteFrame>
    </NativeStaticRoot>
  );
}
