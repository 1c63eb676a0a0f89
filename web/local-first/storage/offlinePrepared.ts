/**
 * Whether this PC was prepared for offline billing of an organisation: a device flag in the web
 * view's storage, set once the branches and the whole catalogue were downloaded.
 */

export const OFFLINE_PREPARED_KEY_PREFIX = 'kalvendrix.device.offlinePrepared.v1.';

const listeners = new Set<() => void>();

function storage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

export function offlinePreparedKey(orgId: string): string {
  return `${OFFLINE_PREPARED_KEY_PREFIX}${orgId}`;
}

/** False without an organisation or when the storage cannot be read. */
export function isDesktopOfflinePrepared(orgId: string | null | undefined): boolean {
  if (!orgId) return false;
  try {
    return storage()?.getItem(offlinePreparedKey(orgId)) === '1';
  } catch {
    return false;
  }
}

/** Sets the flag; a storage that refuses the write is ignored (the PC then asks again later). */
export function markDesktopOfflinePrepared(orgId: string | null | undefined): void {
  if (!orgId) return;
  try {
    storage()?.setItem(offlinePreparedKey(orgId), '1');
  } catch {
    return;
  }
  for (const listener of [...listeners]) listener();
}

/** Called after every change of the flag in this page and, through the storage event, in others. */
export function subscribeOfflinePrepared(listener: () => void): () => void {
  listeners.add(listener);
  const onStorage = (event: StorageEvent) => {
    if (event.key === null || event.key.startsWith(OFFLINE_PREPARED_KEY_PREFIX)) listener();
  };
  if (typeof window !== 'undefined') window.addEventListener('storage', onStorage);
  return () => {
    listeners.delete(listener);
    if (typeof window !== 'undefined') window.removeEventListener('storage', onStorage);
  };
}
