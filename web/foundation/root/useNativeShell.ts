'use client';

import { useSyncExternalStore } from 'react';
import { inNativeShell } from '../session/sessionRuntime';

const noSubscription = () => () => undefined;

/**
 * Whether the page runs inside a native shell. The built pages were rendered without one, so the
 * first render in the browser answers false like the build did and the real answer follows at once.
 */
export function useNativeShell(): boolean {
  return useSyncExternalStore(noSubscription, inNativeShell, () => false);
}

/** False while the page hydrates (as the build rendered it), true from then on. */
export function useHydrated(): boolean {
  return useSyncExternalStore(noSubscription, () => true, () => false);
}
