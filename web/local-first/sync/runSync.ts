import { isApiClientError } from '@/foundation/api';
import { pullDelta, pullFullCatalog, fetchSyncChanges } from './pulls';
import { sendWaitingGoodwillExchanges } from './goodwillExchanges';
import { pushOutbox } from './pushOutbox';
import { refreshOutboxUi } from './refreshOutboxUi';
import type { SyncDeps } from './syncDeps';
import { requestDrain } from './syncEndpoints';
import { sanitizeShopSyncError } from './syncErrorTexts';
import { startSessionRefresh, VERIFY_SESSION_TEXT } from './syncSession';

export interface RunSyncOptions {
  /** Run even within 30 s of the previous run's start. */
  force?: boolean;
  /** Only look for the server's changes and pull them; push nothing. */
  pullOnly?: boolean;
}

export const DRAIN_FAILED_TEXT = 'Server posting queue drain failed';
export const SYNC_INTERRUPTED_TEXT = 'Sync was interrupted — retrying automatically.';

export function deadChangesText(deadCount: number): string {
  return `${deadCount} change(s) could not sync — open Storage to retry or dismiss.`;
}

/** The page's run bookkeeping: one start time for every organisation of the page. */
export interface RunState {
  lastRunStartedAt: number | null;
}

const messageOf = (failure: unknown): string =>
  failure instanceof Error ? failure.message : typeof failure === 'string' ? failure : '';

/** The store's verdict at the end of a run: given-up rows first, then rows cut off mid-push. */
async function finishRun(deps: SyncDeps, orgId: string): Promise<void> {
  if (!deps.insideShell()) await deps.refreshHubFromMeta(orgId, deps.db());
  const state = deps.store.getState();
  if (state.deadCount > 0) state.setError(deadChangesText(state.deadCount));
  else if (state.stuckCount > 0) state.setError(SYNC_INTERRUPTED_TEXT);
  else deps.store.setState({ connection: 'online', lastError: null });
}

async function failRun(deps: SyncDeps, orgId: string, failure: unknown): Promise<void> {
  const text = sanitizeShopSyncError(
    { code: isApiClientError(failure) ? failure.code : null, message: messageOf(failure) },
    deps.isOnline,
  );
  if (text === null) {
    deps.store.setState({ connection: 'online', lastError: null });
    return;
  }
  deps.store.getState().setError(text);
  const db = deps.db();
  await db.updateMeta(orgId, (meta) => (meta ? { ...meta, lastError: text } : null));
  await refreshOutboxUi(deps, orgId);
}

/**
 * One synchronisation run: the hub, network and session checks, the throttle, then either a
 * pull of the server's changes (pull-only) or a push followed, once nothing is left waiting,
 * by the server's drain and a pull. Resolves when the run ends and never throws: a failure
 * becomes the store's error and the organisation's `lastError`.
 */
export async function runSync(deps: SyncDeps, state: RunState, orgId: string, options: RunSyncOptions = {}): Promise<void> {
  try {
    if (!deps.isHub()) return;
    const store = deps.store.getState();
    if (!deps.isOnline()) {
      store.setConnection('offline');
      return;
    }
    const session = deps.session();
    if (session.requiresVerifiedSession()) {
      startSessionRefresh(session);
      store.setSessionBlocked(true);
      store.setError(VERIFY_SESSION_TEXT);
      return;
    }
    store.setSessionBlocked(false);

    const startedAt = deps.now();
    if (!options.force && state.lastRunStartedAt !== null && startedAt - state.lastRunStartedAt < deps.throttleMs) return;
    state.lastRunStartedAt = startedAt;

    try {
      store.setConnection('syncing');
      await refreshOutboxUi(deps, orgId);

      if (options.pullOnly) {
        const manifest = await fetchSyncChanges(deps, orgId);
        if (manifest.hasChanges) await pullDelta(deps, orgId, { manifest });
        await finishRun(deps, orgId);
        return;
      }

      const pushed = await pushOutbox(deps, orgId);
      await sendWaitingGoodwillExchanges(deps, orgId);
      const left = await deps.db().outboxSummary(orgId);
      // A row still on its way (SYNCING, not stuck) counts as waiting for the chip but does not
      // hold the drain and the pull back: its own answer, or the stuck recovery, settles it.
      const waiting = left.pending - (left.syncing - left.stuck);
      if (waiting > 0 || left.error > 0 || left.dead > 0 || left.stuck > 0) {
        // The server must not post or hand back anything while this device still owes it changes.
        await finishRun(deps, orgId);
        return;
      }
      try {
        await requestDrain(deps);
      } catch (failure) {
        deps.store.getState().setError(messageOf(failure) || DRAIN_FAILED_TEXT);
      }
      const meta = await deps.db().getMeta(orgId);
      if (meta?.catalogSynced !== true) {
        await pullFullCatalog(deps, orgId);
      } else if (pushed?.affected) {
        await pullDelta(deps, orgId, { affected: pushed.affected });
      } else {
        const manifest = await fetchSyncChanges(deps, orgId);
        if (manifest.hasChanges) await pullDelta(deps, orgId, { manifest });
      }
      await finishRun(deps, orgId);
      try {
        deps.afterRun(orgId);
      } catch {
        // Follow-up work of a finished run never turns it into a failed one.
      }
    } catch (failure) {
      await failRun(deps, orgId, failure);
    }
  } catch {
    // The run's own bookkeeping failed (the local store is gone): the next run tries again.
  }
}
