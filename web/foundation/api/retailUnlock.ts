/**
 * The retail unlock: a code the server accepted, held in this page's memory only (never in the web
 * view's storage) for 8 hours per organisation, and sent with every request of that organisation.
 */

export const RETAIL_UNLOCK_TTL_MS = 28_800_000;

/** Window event on which the retail pages re-read the unlock state. */
export const DEV_MODE_EVENT = 'tessaron:dev-mode-changed';

const unlocks = new Map<string, { readonly code: string; readonly expiresAt: number }>();

export function storeDevModeUnlock(orgId: string, code: string): void {
  if (orgId === '' || code === '') return;
  unlocks.set(orgId, { code, expiresAt: Date.now() + RETAIL_UNLOCK_TTL_MS });
}

/** The unexpired code of the organisation, or null; an expired entry is forgotten. */
export function readDevModeUnlock(orgId: string): string | null {
  const entry = unlocks.get(orgId);
  if (!entry) return null;
  if (Date.now() >= entry.expiresAt) {
    unlocks.delete(orgId);
    return null;
  }
  return entry.code;
}

export function clearDevModeUnlock(orgId: string): void {
  unlocks.delete(orgId);
}

/** Forgets every organisation's code (the session ended: the next user starts locked). */
export function clearAllDevModeUnlocks(): void {
  unlocks.clear();
}

export function emitDevModeChange(): void {
  if (typeof window !== 'undefined') window.dispatchEvent(new Event(DEV_MODE_EVENT));
}
