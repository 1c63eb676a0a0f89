/** One call handed to the local API, read once: its path, query, body and organisation. */
import { toCursorPage, type ApiRequestInit, type CursorPage } from '@/foundation/api';
import { isRecord } from '../db/isRecord';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import type { LocalDataStore } from '../db/localStores';
import type { LocalWriters } from './localWriters';

export type LocalRecord = Record<string, unknown>;

export { isRecord };

/**
 * A stock row or customer the cloud removed: its last version, marked `deleted`, replaces the
 * device's copy at the next pull (records are replaced, never dropped), and every read passes
 * over it.
 */
export function isRemovedStockRow(row: unknown): boolean {
  return isRecord(row) && row.deleted === true;
}

/** Stores whose rows the cloud may remove, leaving a `deleted` mark on the device. */
const STORES_WITH_REMOVALS: ReadonlySet<LocalDataStore> = new Set<LocalDataStore>(['inventory', 'customers']);

/** The rows of a store as reads see them: a removed row's mark is passed over. */
export function liveRows(store: LocalDataStore, rows: readonly unknown[]): LocalRecord[] {
  const records = rows.filter(isRecord);
  return STORES_WITH_REMOVALS.has(store) ? records.filter((row) => !isRemovedStockRow(row)) : records;
}

export interface LocalRequest {
  readonly orgId: string;
  readonly method: string;
  /** The path without its query. */
  readonly path: string;
  readonly params: URLSearchParams;
  readonly body: unknown;
  readonly db: LocalDbAdapter;
  readonly writers: LocalWriters;
  /** The matched route's captured path segments. */
  readonly segments: readonly string[];
  /** Every record of the organisation in the store (read once per call). */
  rows(store: LocalDataStore): Promise<LocalRecord[]>;
}

export function createLocalRequest(
  orgId: string,
  path: string,
  init: ApiRequestInit,
  db: LocalDbAdapter,
  writers: LocalWriters,
): Omit<LocalRequest, 'segments'> {
  const url = new URL(path, 'http://local.invalid');
  const cache = new Map<LocalDataStore, Promise<LocalRecord[]>>();
  return {
    orgId,
    method: (init.method ?? 'GET').toUpperCase(),
    path: url.pathname,
    params: url.searchParams,
    body: readBody(init.body),
    db,
    writers,
    rows(store) {
      let pending = cache.get(store);
      if (!pending) {
        pending = db
          .getAll<unknown>(store, orgId)
          .then((list) => liveRows(store, list));
        cache.set(store, pending);
      }
      return pending;
    },
  };
}

function readBody(body: ApiRequestInit['body']): unknown {
  if (body === undefined || body === null) return undefined;
  if (typeof body !== 'string') return body;
  if (body.trim() === '') return undefined;
  try {
    return JSON.parse(body) as unknown;
  } catch {
    throw new Error('Request body is not valid JSON');
  }
}

/** A trimmed non-empty text, or null. */
export function textOf(value: unknown): string | null {
  if (typeof value === 'string') return value.trim() === '' ? null : value.trim();
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return null;
}

export function idOf(value: unknown): string {
  return textOf(value) ?? '';
}

export function numberOf(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && value.trim() !== '') {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : null;
  }
  if (typeof value === 'bigint') return Number(value);
  return null;
}

/** A whole-number query parameter kept within its bounds; absent or unreadable: the default. */
export function limitParam(params: URLSearchParams, fallback: number, min: number, max: number, name = 'limit'): number {
  const raw = params.get(name);
  const parsed = raw === null || raw.trim() === '' ? NaN : Math.trunc(Number(raw));
  const value = Number.isFinite(parsed) ? parsed : fallback;
  return Math.min(max, Math.max(min, value));
}

/** A query parameter trimmed, or null when absent or blank. */
export function param(params: URLSearchParams, name: string): string | null {
  return textOf(params.get(name));
}

/**
 * The page after the row named by the cursor (from the start when no row has it), of `limit`
 * rows, as the cloud pages its lists.
 */
export function pageByCursor<T>(rows: readonly T[], limit: number, cursor: string | null, rowId: (row: T) => string): CursorPage<T> {
  let start = 0;
  if (cursor) {
    const at = rows.findIndex((row) => rowId(row) === cursor);
    if (at !== -1) start = at + 1;
  }
  return toCursorPage(rows.slice(start, start + limit + 1), limit, (row) => rowId(row));
}

export function cursorPage<T extends { id?: unknown }>(rows: readonly T[], params: URLSearchParams, limit: number): CursorPage<T> {
  return pageByCursor(rows, limit, param(params, 'cursor'), (row) => idOf(row.id));
}

/** Milliseconds since the epoch of a stored time, or null when it does not parse. */
export function timeOf(value: unknown): number | null {
  if (typeof value !== 'string' && typeof value !== 'number') return null;
  const ms = new Date(value).getTime();
  return Number.isFinite(ms) ? ms : null;
}

/** Newest first by a record's time; unreadable times last. */
export function newestFirst<T>(rows: readonly T[], timeOfRow: (row: T) => unknown): T[] {
  return [...rows].sort((a, b) => (timeOf(timeOfRow(b)) ?? -Infinity) - (timeOf(timeOfRow(a)) ?? -Infinity));
}
