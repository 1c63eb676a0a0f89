/**
 * Preparing this PC for offline billing: while online, download the branch configuration and the
 * whole catalogue, keep the branches for offline use, and mark the PC prepared once the catalogue
 * is complete.
 */
import { fetchShopBranchConfig, seedOfflineShopBranchConfig } from '@/foundation/branch/fetchShopBranchConfig';
import { getSyncEngine } from '../sync/syncEngine';
import { markDesktopOfflinePrepared } from './offlinePrepared';
import {
  PREPARE_CATALOG_UNFINISHED,
  PREPARE_DESKTOP_ONLY,
  PREPARE_NEEDS_INTERNET,
  PREPARE_NO_ORGANIZATION,
  PREPARE_READY,
} from './storageTexts';

export interface PrepareResult {
  ok: boolean;
  catalogSynced?: boolean;
  message: string;
}

export interface PrepareDeps {
  insideShell(): boolean;
  isHub(): boolean;
  isOnline(): boolean;
  fetchBranchConfig(orgId: string): Promise<unknown>;
  pullFullCatalog(orgId: string): Promise<void>;
  seedBranchConfig(orgId: string): Promise<unknown>;
  catalogSynced(orgId: string): Promise<boolean>;
  markPrepared(orgId: string): void;
}

/** The page's own engine and branch area. */
export function defaultPrepareDeps(): PrepareDeps {
  const engine = getSyncEngine();
  return {
    insideShell: () => engine.deps.insideShell(),
    isHub: () => engine.deps.isHub(),
    isOnline: () => engine.deps.isOnline(),
    fetchBranchConfig: (orgId) => fetchShopBranchConfig(orgId, { preferNetwork: true }),
    pullFullCatalog: (orgId) => engine.pullFullCatalog(orgId),
    seedBranchConfig: (orgId) => seedOfflineShopBranchConfig(orgId),
    catalogSynced: async (orgId) => (await engine.deps.db().getMeta(orgId))?.catalogSynced === true,
    markPrepared: markDesktopOfflinePrepared,
  };
}

/**
 * Answers what happened as a sentence for the page. A failure of the branch read, the catalogue
 * pull or the offline branch copy is thrown to the caller with its own message; the PC is marked
 * prepared only when the catalogue pull completed.
 */
export async function prepareDesktopForOffline(
  orgId: string | null | undefined,
  deps: PrepareDeps = defaultPrepareDeps(),
): Promise<PrepareResult> {
  if (!orgId) return { ok: false, message: PREPARE_NO_ORGANIZATION };
  if (!deps.insideShell() || !deps.isHub()) return { ok: false, message: PREPARE_DESKTOP_ONLY };
  if (!deps.isOnline()) return { ok: false, message: PREPARE_NEEDS_INTERNET };
  await deps.fetchBranchConfig(orgId);
  await deps.pullFullCatalog(orgId);
  await deps.seedBranchConfig(orgId);
  if (!(await deps.catalogSynced(orgId))) return { ok: false, catalogSynced: false, message: PREPARE_CATALOG_UNFINISHED };
  deps.markPrepared(orgId);
  return { ok: true, catalogSynced: true, message: PREPARE_READY };
}
