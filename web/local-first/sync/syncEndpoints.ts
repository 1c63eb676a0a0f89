import { androidInvoiceWindowDays } from '../db/localStores';
import type { SyncDeps } from './syncDeps';
import {
  changeManifestSchema,
  pullPageSchema,
  pushAnswerSchema,
  readWire,
  type ChangeManifest,
  type PullPage,
  type PushAnswer,
  type PushItem,
} from './syncWire';

export const SYNC_PUSH_PATH = '/api/v1/sync/push';
export const SYNC_DRAIN_PATH = '/api/v1/sync/outbox/drain';
export const SYNC_CHANGES_PATH = '/api/v1/sync/changes';
export const SYNC_PULL_PATH = '/api/v1/sync/pull';

/** Stock rows per full-catalogue page. */
export const CATALOG_PAGE_SIZE = 1000;

export type PullRequest =
  | { since: string | null; fullCatalog: true; inventoryCursor?: string | null }
  | { since: string | null; fullCatalog?: false; inventoryIds: readonly string[] };

const windowDays = (): string => String(androidInvoiceWindowDays());

/** The pull address with its parameters in the order the server documents them. */
export function pullPath(request: PullRequest): string {
  const params = new URLSearchParams();
  if (request.since) params.append('since', request.since);
  params.append('windowDays', windowDays());
  if (request.fullCatalog) {
    params.append('inventoryLimit', String(CATALOG_PAGE_SIZE));
    params.append('fullCatalog', '1');
    if (request.inventoryCursor) params.append('inventoryCursor', request.inventoryCursor);
  } else {
    for (const id of request.inventoryIds) params.append('inventoryId', id);
  }
  return `${SYNC_PULL_PATH}?${params.toString()}`;
}

export function changesPath(since: string | null | undefined): string {
  const params = new URLSearchParams();
  if (since) params.append('since', since);
  params.append('windowDays', windowDays());
  return `${SYNC_CHANGES_PATH}?${params.toString()}`;
}

export async function requestPush(deps: SyncDeps, deviceId: string | null, items: readonly PushItem[]): Promise<PushAnswer> {
  const answer = await deps.fetch(SYNC_PUSH_PATH, {
    method: 'POST',
    body: JSON.stringify({ deviceId, items }),
    timeoutMs: deps.timeouts.push,
  });
  return readWire(pushAnswerSchema, answer ?? {});
}

export async function requestDrain(deps: SyncDeps): Promise<void> {
  await deps.fetch(SYNC_DRAIN_PATH, { method: 'POST', timeoutMs: deps.timeouts.small });
}

export async function requestChanges(deps: SyncDeps, since: string | null | undefined): Promise<ChangeManifest> {
  return readWire(changeManifestSchema, (await deps.fetch(changesPath(since), { timeoutMs: deps.timeouts.small })) ?? {});
}

export async function requestPullPage(deps: SyncDeps, request: PullRequest): Promise<PullPage> {
  return readWire(pullPageSchema, (await deps.fetch(pullPath(request), { timeoutMs: deps.timeouts.pull })) ?? {});
}
