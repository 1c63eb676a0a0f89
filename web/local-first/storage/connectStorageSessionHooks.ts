import { setSessionHooks } from '@/foundation/session/sessionHooks';
import { getSyncEngine } from '../sync/syncEngine';
import { markDesktopOfflinePrepared } from './offlinePrepared';

/**
 * The session's background catalogue download after sign-in: unless this device already holds
 * the whole catalogue, pull it; a catalogue that is complete afterwards marks the PC prepared.
 */
export async function warmCatalogue(orgId: string): Promise<void> {
  const engine = getSyncEngine();
  const db = engine.deps.db();
  if ((await db.getMeta(orgId))?.catalogSynced === true) return;
  await engine.pullFullCatalog(orgId);
  if ((await db.getMeta(orgId))?.catalogSynced === true) markDesktopOfflinePrepared(orgId);
}

export function connectStorageSessionHooks(): void {
  setSessionHooks({ warmCatalogue });
}
