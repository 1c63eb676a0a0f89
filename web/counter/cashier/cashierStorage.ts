/**
 * The device's cashier-mode memory: the owner's preview switch (shared by every tab of this web
 * view) and, per organisation, the last page a cashier used.
 */

export const CASHIER_PREVIEW_KEY = 'ts-cashier-preview';
const LAST_PATH_PREFIX = 'ts-cashier-last-path:';

const listeners = new Set<() => void>();

function storage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

export function readCashierPreviewEnabled(): boolean {
  return storage()?.getItem(CASHIER_PREVIEW_KEY) === '1';
}

export function writeCashierPreviewEnabled(on: boolean): void {
  const store = storage();
  try {
    if (on) store?.setItem(CASHIER_PREVIEW_KEY, '1');
    else store?.removeItem(CASHIER_PREVIEW_KEY);
  } catch {
    // A full or refused storage leaves the preview as it was on other pages; this page still follows.
  }
  for (const listener of [...listeners]) listener();
}

/** Called on writes from this page and when another page changes the preview key. */
export function subscribeCashierPreview(listener: () => void): () => void {
  listeners.add(listener);
  const onStorage = (event: StorageEvent) => {
    if (event.key === CASHIER_PREVIEW_KEY || event.key === null) listener();
  };
  if (typeof window !== 'undefined') window.addEventListener('storage', onStorage);
  return () => {
    listeners.delete(listener);
    if (typeof window !== 'undefined') window.removeEventListener('storage', onStorage);
  };
}

export function readCashierLastPath(org: string): string | null {
  const value = storage()?.getItem(`${LAST_PATH_PREFIX}${org}`) ?? null;
  return value !== null && value.startsWith('/') ? value : null;
}

export function writeCashierLastPath(org: string, path: string): void {
  if (org === '' || !path.startsWith('/')) return;
  try {
    storage()?.setItem(`${LAST_PATH_PREFIX}${org}`, path);
  } catch {
    // Not remembering the last page only costs the cashier a tap.
  }
}
