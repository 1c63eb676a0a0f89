import type { SyncDeps } from './syncDeps';
import { requestChanges, requestPullPage } from './syncEndpoints';
import { storePulledPage } from './storePulledPage';
import type { AffectedIds, ChangeManifest, PullPage } from './syncWire';

const orgNameOf = (deps: SyncDeps, orgId: string): string | null => {
  const snapshot = deps.session().getSnapshot();
  return snapshot.activeOrganizationId === orgId ? (snapshot.activeOrganizationName ?? null) : null;
};

/**
 * Every stock row of the organisation, page by page, stored only once all pages arrived: a
 * catalogue cut off half-way would look complete and hide the missing rows. The first page's
 * other lists, cursor and figures are the pull's.
 */
export async function pullFullCatalog(deps: SyncDeps, orgId: string): Promise<void> {
  const db = deps.db();
  const since = (await db.getMeta(orgId))?.cursor ?? null;
  const pages: PullPage[] = [];
  const seenCursors = new Set<string>();
  let inventoryCursor: string | null = null;
  for (;;) {
    const page = await requestPullPage(deps, { since, fullCatalog: true, inventoryCursor });
    pages.push(page);
    const next = page.inventoryNextCursor;
    // A server that hands back a cursor it already gave would keep the page asking for ever.
    if (!page.inventoryHasMore || !next || seenCursors.has(next)) break;
    seenCursors.add(next);
    inventoryCursor = next;
  }
  const [first] = pages;
  if (!first) return;
  const joined: PullPage = { ...first, inventory: pages.flatMap((page) => page.inventory) };
  await storePulledPage(deps, orgId, joined, orgNameOf(deps, orgId));
  await db.updateMeta(orgId, (meta) => (meta ? { ...meta, catalogSynced: true } : meta));
  deps.store.getState().setStockConflict(false);
  deps.setCatalogSynced(true);
}

/** One pull page refreshing exactly these stock rows (plus whatever changed since the cursor). */
export async function pullInventoryIds(deps: SyncDeps, orgId: string, inventoryIds: readonly string[]): Promise<void> {
  const since = (await deps.db().getMeta(orgId))?.cursor ?? null;
  const page = await requestPullPage(deps, { since, inventoryIds: [...new Set(inventoryIds)] });
  await storePulledPage(deps, orgId, page, orgNameOf(deps, orgId));
}

export interface DeltaSources {
  affected?: AffectedIds | null;
  manifest?: ChangeManifest | null;
}

/** What changed since the last pull; a device that never pulled the whole catalogue pulls it instead. */
export async function pullDelta(deps: SyncDeps, orgId: string, sources: DeltaSources = {}): Promise<void> {
  const meta = await deps.db().getMeta(orgId);
  if (meta?.catalogSynced !== true) {
    await pullFullCatalog(deps, orgId);
    return;
  }
  const ids = [...(sources.affected?.inventoryIds ?? []), ...(sources.manifest?.inventoryIds ?? [])];
  await pullInventoryIds(deps, orgId, ids);
}

export async function fetchSyncChanges(deps: SyncDeps, orgId: string): Promise<ChangeManifest> {
  const since = (await deps.db().getMeta(orgId))?.cursor ?? null;
  return requestChanges(deps, since);
}
