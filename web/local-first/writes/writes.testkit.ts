/** A device for the writers' tests: its own database, engine and active organisation and branch. */
import { IDBFactory } from 'fake-indexeddb';
import { vi } from 'vitest';
import { setActiveBranchId, setActiveOrganizationId, setApiRuntime } from '@/foundation/api';
import { createIndexedDbAdapter } from '../db/indexedDbAdapter';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import type { LocalDataStore } from '../db/localStores';
import { newSyncMeta, type SyncMeta } from '../db/syncMeta';
import type { OutboxRow } from '../outbox/outboxRow';
import { createSyncEngine, setSyncEngine, type SyncEngine } from '../sync/syncEngine';

export const ORG = 'org-1';
export const BRANCH = 'branch-1';

export interface TestDevice {
  db: LocalDbAdapter;
  engine: SyncEngine;
  online: { value: boolean };
  seed(store: LocalDataStore, rows: Record<string, unknown>[]): Promise<void>;
  seedMeta(fields: Partial<SyncMeta>): Promise<void>;
  data<T = Record<string, unknown>>(store: LocalDataStore, id: string): Promise<T | null>;
  all(store: LocalDataStore): Promise<Record<string, unknown>[]>;
  outbox(): Promise<OutboxRow[]>;
}

/**
 * A fresh device with an IndexedDB store (its own unless given one), offline unless told
 * otherwise, billing in one branch.
 */
export function createTestDevice(options: { db?: LocalDbAdapter } = {}): TestDevice {
  const db = options.db ?? createIndexedDbAdapter({ indexedDB: new IDBFactory() });
  const online = { value: false };
  const engine = createSyncEngine({ db: () => db, isOnline: () => online.value, insideShell: () => true, isHub: () => true });
  vi.spyOn(engine, 'runSync').mockResolvedValue(undefined);
  setSyncEngine(engine);
  setActiveOrganizationId(ORG);
  setActiveBranchId(BRANCH);
  setApiRuntime({ isOnline: () => online.value });
  return {
    db,
    engine,
    online,
    async seed(store, rows) {
      await db.putAll(store, rows.map((data) => ({ id: String(data.id), orgId: ORG, data })));
    },
    async seedMeta(fields) {
      await db.setMeta({ ...newSyncMeta(ORG, '26-27'), ...fields });
    },
    data: <T>(store: LocalDataStore, id: string) => db.getById<T>(store, id),
    all: (store) => db.getAll<Record<string, unknown>>(store, ORG),
    async outbox() {
      return [...(await db.listOutbox(ORG))].reverse();
    },
  };
}

export function releaseTestDevice(): void {
  setSyncEngine(null);
  setActiveOrganizationId(null);
  setActiveBranchId(null);
  setApiRuntime(null);
  vi.restoreAllMocks();
}
