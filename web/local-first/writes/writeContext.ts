/**
 * What every writer reaches outside itself: the page's synchronisation engine and, through
 * it, the database, the clock and the identifier source. Tests replace the engine, so the
 * writers and the sync they start always work on the same database.
 */
import type { LocalDbAdapter } from '../db/localDbAdapter';
import { getSyncEngine, type SyncEngine } from '../sync/syncEngine';

export interface WriteContext {
  readonly engine: SyncEngine;
  readonly db: LocalDbAdapter;
  /** Milliseconds since the epoch. */
  now(): number;
  newId(): string;
}

export function writeContext(): WriteContext {
  const engine = getSyncEngine();
  return { engine, db: engine.deps.db(), now: () => engine.deps.now(), newId: () => engine.deps.newId() };
}
