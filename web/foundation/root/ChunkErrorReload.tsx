'use client';

import { useEffect } from 'react';
import { isRecoverableClientLoadError, shouldAutoReloadForChunkError } from './chunkReload';

function reasonOf(event: Event): unknown {
  if (event.type === 'unhandledrejection') return (event as PromiseRejectionEvent).reason;
  const failure = event as ErrorEvent;
  return failure.error ?? failure.message ?? null;
}

/** Reloads the page after a failed script load, within the per-session limit. */
export function ChunkErrorReload() {
  useEffect(() => {
    const onFailure = (event: Event) => {
      if (!isRecoverableClientLoadError(reasonOf(event))) return;
      if (shouldAutoReloadForChunkError()) window.location.reload();
    };
    // Capturing: the reload decision comes before any other handler sees the failure.
    window.addEventListener('error', onFailure, true);
    window.addEventListener('unhandledrejection', onFailure, true);
    return () => {
      window.removeEventListener('error', onFailure, true);
      window.removeEventListener('unhandledrejection', onFailure, true);
    };
  }, []);
  return null;
}
