'use client';

import { useCallback, useSyncExternalStore } from 'react';

function subscribeNetwork(listener: () => void): () => void {
  window.addEventListener('online', listener);
  window.addEventListener('offline', listener);
  return () => {
    window.removeEventListener('online', listener);
    window.removeEventListener('offline', listener);
  };
}

/** The browser's own view of the network, read through `isOnline` and followed on its events. */
export function useBrowserOnline(isOnline: () => boolean): boolean {
  const read = useCallback(() => isOnline(), [isOnline]);
  return useSyncExternalStore(subscribeNetwork, read, () => true);
}
