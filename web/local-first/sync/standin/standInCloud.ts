// The running cloud stand-in as the sync tests reach it: its origin comes from the suite script
// (which also makes Node trust its certificate), the shell's page surroundings are set up so the
// real API client sends every call there with the shell's headers and a signed-in token.
import { IDBFactory } from 'fake-indexeddb';
import {
  setAccessTokenProvider,
  setActiveBranchId,
  setActiveOrganizationId,
  setApiRuntime,
} from '@/foundation/api';
import { createIndexedDbAdapter } from '../../db/indexedDbAdapter';
import type { LocalDbAdapter } from '../../db/localDbAdapter';
import type { SyncDeps } from '../syncDeps';
import { createSyncEngine, type SyncEngine } from '../syncEngine';
import { createSyncStore } from '../useSyncStore';

export const DEMO_SHOP_ID = 'fdc8fff4-f859-45dd-bf12-7c5d810a9820';
export const DEMO_MAIN_BRANCH_ID = '41c4ff31-b3bf-479f-aae1-1d36c9694373';
const OWNER = { email: 'owner@sharmastores.example', password: 'Sharma@2025' };

export function standInOrigin(): string {
  const origin = process.env.KX_SYNC_CLOUD_ORIGIN;
  if (!origin) throw new Error('KX_SYNC_CLOUD_ORIGIN is not set: run scripts/suites/45-sync.sh');
  return origin;
}

async function call<T>(method: string, path: string, body?: unknown, headers: Record<string, string> = {}): Promise<T> {
  const response = await fetch(`${standInOrigin()}${path}`, {
    method,
    headers: { ...(body === undefined ? {} : { 'Content-Type': 'application/json' }), ...headers },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${method} ${path} answered ${response.status}: ${text}`);
  return (JSON.parse(text) as { data: T }).data;
}

export interface SyncSummary {
  kinds: Record<string, { records: number; applications: number }>;
  sales: number;
  distinctSaleClientIds: number;
  distinctBillNumbers: number;
  unposted: number;
  inventory: number;
}

export const cloud = {
  reset: () => call('POST', '/_test/reset', {}),
  addRule: (rule: Record<string, unknown>) => call<{ id: number }>('POST', '/_test/rules', rule),
  clearRules: () => call('DELETE', '/_test/rules'),
  addFault: (fault: Record<string, unknown>) => call<{ id: number }>('POST', '/_test/sync/faults', fault),
  seedInventory: (count: number, quantity = 1000) =>
    call('POST', '/_test/sync/inventory', { orgId: DEMO_SHOP_ID, count, quantity }),
  summary: () => call<SyncSummary>('GET', `/_test/sync/summary?orgId=${DEMO_SHOP_ID}`),
  requests: () => call<{ path: string; method: string; status: number | null; dropped: boolean }[]>('GET', '/_test/requests'),
};

/** Signs the demo owner in as the shell does and points the page's API client at the stand-in. */
export async function signInAsShell(): Promise<void> {
  const answer = await call<{ native: { accessToken: string } }>('POST', '/api/v1/auth/login', OWNER, {
    'X-Kalvendrix-Client': 'native',
  });
  const token = answer.native.accessToken;
  setApiRuntime({
    isNativeShell: () => true,
    configuredCloudOrigin: () => standInOrigin(),
    pageLocation: () => ({ protocol: 'kalvendrix:', hostname: 'app.localhost', port: '', origin: 'kalvendrix://app.localhost' }),
    isOnline: () => true,
  });
  setAccessTokenProvider(async () => token);
  setActiveOrganizationId(DEMO_SHOP_ID);
  setActiveBranchId(DEMO_MAIN_BRANCH_ID);
}

/** A device: its own browser-side database. */
export function newDevice(): IDBFactory {
  return new IDBFactory();
}

export interface ShellWindow {
  engine: SyncEngine;
  deps: SyncDeps;
  db: LocalDbAdapter;
}

/** One window of the shell on a device: the real API client, its own sync store and run bookkeeping. */
export function openShellWindow(device: IDBFactory, overrides: Partial<SyncDeps> = {}): ShellWindow {
  const db = createIndexedDbAdapter({ indexedDB: device, ...(overrides.now ? { now: overrides.now } : {}) });
  const engine = createSyncEngine({
    db: () => db,
    store: createSyncStore(),
    isOnline: () => true,
    isHub: () => true,
    insideShell: () => true,
    refreshHubFromMeta: async () => undefined,
    setCatalogSynced: () => undefined,
    ...overrides,
  });
  return { engine, deps: engine.deps, db };
}
