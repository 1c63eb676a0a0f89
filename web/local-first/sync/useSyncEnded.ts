'use client';

import { useEffect, useRef } from 'react';
import { useSyncStore } from './useSyncStore';

/**
 * Calls `onEnded` each time a synchronisation of this page ends, so a page that read the cloud
 * before the device's queued changes arrived there reads it again.
 */
export function useSyncEnded(onEnded: () => void): void {
  const connection = useSyncStore((s) => s.connection);
  const wasSyncing = useRef(false);
  const latest = useRef(onEnded);
  useEffect(() => {
    latest.current = onEnded;
  });
  useEffect(() => {
    if (connection === 'syncing') wasSyncing.current = true;
    else if (wasSyncing.current) {
      wasSyncing.current = false;
      latest.current();
    }
  }, [connection]);
}
