import { ApiClientError } from '@/foundation/api';
import type { ApiRequestInit } from '@/foundation/api';
import { createMemoryLocalDb } from '../db/memoryLocalDb';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import { noSyncSession, type SyncSession } from './syncSession';
import { createSyncEngine, type SyncEngine } from './syncEngine';
import type { SyncDeps } from './syncDeps';
import { createSyncStore } from './useSyncStore';

export interface SeenCall {
  method: string;
  path: string;
  params: URLSearchParams;
  body: unknown;
}

/** What the fake cloud answers for one pushed row instead of applying it. */
export type RowOutcome =
  | { status: string; code?: string; error?: string; billNumber?: string }
  | 'missing';

/**
 * A small in-process cloud for the engine's tests: it applies pushed rows once per identifier
 * (numbering sales), serves its stock rows in catalogue pages, and can refuse a whole request or
 * answer one row as a test says.
 */
export class FakeSyncCloud {
  readonly calls: SeenCall[] = [];
  readonly applied = new Map<string, { kind: string; billNumber: string | null }>();
  inventory: Record<string, unknown>[] = [];
  sales: Record<string, unknown>[] = [];
  /** The shop's own categories the pull lists; none sends no list, as an older cloud does. */
  categories: { key: string; label: string }[] | null = null;
  billSeq = 0;
  cursorSeq = 0;
  manifest: { hasChanges: boolean; inventoryIds?: string[] } = { hasChanges: false };
  /** Per row identifier: the outcome of its next pushes (the last repeats). */
  outcomes = new Map<string, RowOutcome>();
  /** Failures of whole requests by path prefix, each used once. */
  failures: { path: string; error: unknown }[] = [];
  affected: { inventoryIds: string[] } | null = null;
  /** Refuses a whole push request, as the cloud refuses one whose items it cannot read at all. */
  refuseBatch: ((items: { id: string; kind: string }[]) => unknown) | null = null;

  readonly fetch = async <T>(path: string, init: ApiRequestInit = {}): Promise<T> => {
    const url = new URL(path, 'https://cloud.test');
    const method = (init.method ?? 'GET').toUpperCase();
    const body = typeof init.body === 'string' ? JSON.parse(init.body) : undefined;
    this.calls.push({ method, path: url.pathname, params: url.searchParams, body });
    const failure = this.failures.findIndex((f) => url.pathname.startsWith(f.path));
    if (failure !== -1) {
      const [{ error }] = this.failures.splice(failure, 1) as [{ path: string; error: unknown }];
      throw error;
    }
    switch (`${method} ${url.pathname}`) {
      case 'POST /api/v1/sync/push':
        return this.push(body as { items: { id: string; kind: string; payload: Record<string, unknown> }[] }) as T;
      case 'POST /api/v1/sync/outbox/drain':
        return { drained: 0 } as T;
      case 'GET /api/v1/sync/changes':
        return { ...this.manifest } as T;
      case 'GET /api/v1/sync/pull':
        return this.pull(url.searchParams) as T;
      default:
        throw new ApiClientError(404, 'NOT_FOUND', "The item you're looking for wasn't found.");
    }
  };

  failNext(path: string, error: unknown = new TypeError('Failed to fetch')): void {
    this.failures.push({ path, error });
  }

  callsTo(path: string): SeenCall[] {
    return this.calls.filter((call) => call.path === path);
  }

  private push(body: { items: { id: string; kind: string; payload: Record<string, unknown> }[] }) {
    const refusal = this.refuseBatch?.(body.items);
    if (refusal) throw refusal;
    const results = [];
    for (const item of body.items) {
      const outcome = this.outcomes.get(item.id);
      if (outcome === 'missing') continue;
      if (outcome) {
        results.push({ id: item.id, ...outcome });
        continue;
      }
      const first = this.applied.get(item.id);
      if (first) {
        results.push({ id: item.id, status: 'duplicate', billNumber: first.billNumber });
        continue;
      }
      const billNumber = item.kind === 'sale.create' ? `SRV/25-26/${String(++this.billSeq).padStart(4, '0')}` : null;
      this.applied.set(item.id, { kind: item.kind, billNumber });
      results.push({ id: item.id, status: 'applied', billNumber });
    }
    return { results, affected: this.affected };
  }

  private pull(params: URLSearchParams) {
    const cursor = `2025-06-01T00:00:${String(++this.cursorSeq % 60).padStart(2, '0')}.000Z`;
    let inventory = this.inventory;
    let next: string | null = null;
    let hasMore = false;
    if (params.get('fullCatalog') === '1') {
      const limit = Number(params.get('inventoryLimit'));
      const after = params.get('inventoryCursor');
      const start = after === null ? 0 : this.inventory.findIndex((row) => row.id === after) + 1;
      inventory = this.inventory.slice(start, start + limit);
      hasMore = start + limit < this.inventory.length;
      next = hasMore ? String(inventory[inventory.length - 1]?.id) : null;
    } else {
      const ids = params.getAll('inventoryId');
      inventory = this.inventory.filter((row) => ids.includes(String(row.id)));
    }
    return {
      cursor,
      windowDays: 3650,
      storage: { usedBytes: 1536, quotaBytes: 1024 * 1024 },
      billSeq: this.billSeq,
      storeCode: 'SRV',
      invoiceSettings: {},
      ...(this.categories ? { categories: this.categories } : {}),
      sales: this.sales,
      inventory,
      inventoryNextCursor: next,
      inventoryHasMore: hasMore,
    };
  }
}

export interface TestWindow {
  engine: SyncEngine;
  deps: SyncDeps;
  db: LocalDbAdapter;
  clock: { now: number };
  online: { value: boolean };
}

/** One window of a device: its own engine, store, clock and network flag over the given database. */
export function openTestWindow(
  cloud: Pick<FakeSyncCloud, 'fetch'>,
  options: { db?: LocalDbAdapter; session?: SyncSession; now?: number; hub?: boolean; insideShell?: boolean } = {},
): TestWindow {
  const clock = { now: options.now ?? Date.parse('2025-06-01T10:00:00.000Z') };
  const online = { value: true };
  const db = options.db ?? createMemoryLocalDb({ now: () => clock.now });
  const engine = createSyncEngine({
    db: () => db,
    fetch: cloud.fetch,
    store: createSyncStore(),
    now: () => clock.now,
    isOnline: () => online.value,
    isHub: () => options.hub ?? true,
    insideShell: () => options.insideShell ?? true,
    session: () => options.session ?? noSyncSession,
    refreshHubFromMeta: async () => undefined,
    setCatalogSynced: () => undefined,
    fiscalYear: () => '25-26',
    newId: (() => {
      let n = 0;
      return () => `row-${String(++n).padStart(4, '0')}`;
    })(),
  });
  return { engine, deps: engine.deps, db, clock, online };
}
