/**
 * The page's one view of whether the local shop data can be used. A failure is published as
 * the window event "kalvendrix:local-db-error", which the root shows as a toast and the
 * layout as its local-data alert.
 */
export const LOCAL_DB_ERROR_EVENT = 'kalvendrix:local-db-error';

export interface LocalDbHealth {
  ok: boolean;
  message: string | null;
  orgId: string | null;
}

export interface LocalDbErrorDetail {
  orgId: string;
  message: string;
}

const HEALTHY: LocalDbHealth = { ok: true, message: null, orgId: null };
let health: LocalDbHealth = HEALTHY;

function pageWindow(): Window | null {
  return typeof window === 'undefined' ? null : window;
}

export function reportLocalDbError(orgId: string, message: string): void {
  health = { ok: false, message, orgId };
  const target = pageWindow();
  if (target && typeof CustomEvent === 'function') {
    target.dispatchEvent(new CustomEvent<LocalDbErrorDetail>(LOCAL_DB_ERROR_EVENT, { detail: { orgId, message } }));
  }
}

export function getLocalDbHealth(): LocalDbHealth {
  return health;
}

/**
 * Back to healthy once the organisation whose failure is shown works again (its stored copy
 * was replaced after a repair). A failure of another organisation stays shown.
 */
export function clearLocalDbError(orgId: string): void {
  if (!health.ok && health.orgId === orgId) health = HEALTHY;
}

export function subscribeLocalDbErrors(listener: (detail: LocalDbErrorDetail) => void): () => void {
  const target = pageWindow();
  if (!target) return () => undefined;
  const handler = (event: Event) => listener((event as CustomEvent<LocalDbErrorDetail>).detail);
  target.addEventListener(LOCAL_DB_ERROR_EVENT, handler);
  return () => target.removeEventListener(LOCAL_DB_ERROR_EVENT, handler);
}
