'use client';

import { useSyncExternalStore } from 'react';
import type { RootPorts } from './rootPorts';
import { ROOT_TEXTS } from './rootTexts';

const NEVER_BLOCKED: NonNullable<RootPorts['sessionBlocked']> = {
  subscribe: () => () => undefined,
  getSnapshot: () => false,
};

/** The strip at the top while synchronisation waits for the session to be verified. */
export function SessionNotVerifiedBanner({ source = NEVER_BLOCKED }: { source?: RootPorts['sessionBlocked'] }) {
  const blocked = useSyncExternalStore(source.subscribe, source.getSnapshot, () => false);
  if (!blocked) return null;
  return (
    <div
      role="alert"
      className="sticky top-0 z-[60] border-b border-amber-300 bg-amber-50 px-4 py-2 text-center text-sm text-amber-900 dark:border-amber-700 dark:bg-amber-950 dark:text-amber-100"
    >
      {ROOT_TEXTS.sessionNotVerified}
    </div>
  );
}
