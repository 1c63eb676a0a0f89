'use client';

import { useSyncExternalStore } from 'react';
import { browserOnline } from '../session/sessionRuntime';

function subscribe(onChange: () => void): () => void {
  window.addEventListener('online', onChange);
  window.addEventListener('offline', onChange);
  return () => {
    window.removeEventListener('online', onChange);
    window.removeEventListener('offline', onChange);
  };
}

/**
 * The browser's own view of the network, following every change. `isOnline` reads it (by default
 * the API runtime's view), for callers whose engine carries a reader of its own.
 */
export function useBrowserOnline(isOnline: () => boolean = browserOnline): boolean {
  return useSyncExternalStore(subscribe, isOnline, () => true);
}
