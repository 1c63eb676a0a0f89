import type { SyncDeps } from './syncDeps';

/** Returns rows cut off mid-push to waiting, then publishes the outbox counts. */
export async function refreshOutboxUi(deps: SyncDeps, orgId: string): Promise<void> {
  const db = deps.db();
  await db.recoverStuckSyncing(orgId);
  deps.store.getState().setOutboxSummary(await db.outboxSummary(orgId));
}
