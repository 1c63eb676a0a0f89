/**
 * The page's synchronisation operations, as the writers, the layout and the Storage & Sync page
 * call them. Each goes to the page's one engine.
 */
import type { DeltaSources } from './pulls';
import type { RunSyncOptions } from './runSync';
import { getSyncEngine } from './syncEngine';
import type { ChangeManifest } from './syncWire';

/** Queues one change as a PENDING row and publishes the new counts; answers the row's identifier. */
export function enqueueMutation(orgId: string, kind: string, payload: Record<string, unknown>, id?: string): Promise<string> {
  return getSyncEngine().enqueueMutation(orgId, kind, payload, id);
}

export function refreshOutboxUi(orgId: string): Promise<void> {
  return getSyncEngine().refreshOutboxUi(orgId);
}

export function runSync(orgId: string, options?: RunSyncOptions): Promise<void> {
  return getSyncEngine().runSync(orgId, options);
}

export function pullFullCatalog(orgId: string): Promise<void> {
  return getSyncEngine().pullFullCatalog(orgId);
}

export function pullDelta(orgId: string, sources?: DeltaSources): Promise<void> {
  return getSyncEngine().pullDelta(orgId, sources);
}

export function fetchSyncChanges(orgId: string): Promise<ChangeManifest> {
  return getSyncEngine().fetchSyncChanges(orgId);
}

/** Refreshes what a failed row's stock conflict needs, puts the row back to waiting and syncs at once. */
export function retryOutboxWithRepair(orgId: string, rowId: string): Promise<void> {
  return getSyncEngine().retryOutboxWithRepair(orgId, rowId);
}

export function saveLocalSale(orgId: string, sale: Record<string, unknown> & { id: string | number }): Promise<void> {
  return getSyncEngine().saveLocalSale(orgId, sale);
}
