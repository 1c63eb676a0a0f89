/**
 * Warm-up after an organisation becomes active inside the shell: the background reads that let the
 * counter work offline later, started when the page is idle so they never slow the first screen.
 */
import { getLocalApi } from '../api/localApiPort';
import { inNativeShell } from './sessionRuntime';
import { runSessionHook } from './sessionHooks';

export const WARM_UP_DELAY_MS = 2_000;
export const WARM_UP_IDLE_TIMEOUT_MS = 8_000;

interface IdleWindow {
  requestIdleCallback?: (run: () => void, options?: { timeout: number }) => number;
  cancelIdleCallback?: (handle: number) => void;
}

interface Pending {
  timer?: ReturnType<typeof setTimeout>;
  idle?: number;
  idleTimer?: ReturnType<typeof setTimeout>;
}

const pending = new Map<string, Pending>();

function cancel(orgId: string): void {
  const entry = pending.get(orgId);
  if (!entry) return;
  clearTimeout(entry.timer);
  clearTimeout(entry.idleTimer);
  const idleWindow = (typeof window === 'undefined' ? {} : window) as IdleWindow;
  if (entry.idle !== undefined) idleWindow.cancelIdleCallback?.(entry.idle);
  pending.delete(orgId);
}

function run(orgId: string): void {
  pending.delete(orgId);
  runSessionHook('seedOfflineBranchConfig', orgId);
  runSessionHook('readBooksStatus', orgId);
  runSessionHook('warmCatalogue', orgId);
}

/** Starts (or restarts) the organisation's warm-up; one pending warm-up per organisation. */
export function scheduleSessionWarmUp(orgId: string | null): void {
  if (!orgId || !inNativeShell() || !getLocalApi().keepsLocalStore()) return;
  cancel(orgId);
  const entry: Pending = {};
  pending.set(orgId, entry);
  entry.timer = setTimeout(() => {
    const idleWindow = (typeof window === 'undefined' ? {} : window) as IdleWindow;
    if (typeof idleWindow.requestIdleCallback === 'function') {
      entry.idle = idleWindow.requestIdleCallback(() => run(orgId), { timeout: WARM_UP_IDLE_TIMEOUT_MS });
    } else {
      entry.idleTimer = setTimeout(() => run(orgId), WARM_UP_IDLE_TIMEOUT_MS);
    }
  }, WARM_UP_DELAY_MS);
}

/** Drops every pending warm-up (sign-out). */
export function cancelSessionWarmUps(): void {
  for (const orgId of [...pending.keys()]) cancel(orgId);
}
