/**
 * The cloud's storage figures of the organisation: read from the cloud, or offline from what the
 * last pull left in the organisation's sync record.
 */
import { z } from 'zod';
import type { SyncMeta } from '../db/syncMeta';
import type { SyncFetch } from '../sync/syncDeps';

export const STORAGE_USAGE_PATH = '/api/v1/storage/usage';
export const STORAGE_RECOMPUTE_PATH = '/api/v1/storage/recompute';
/** A measurement over a large organisation may take a while on the cloud's side. */
export const STORAGE_CALL_TIMEOUT_MS = 30_000;

const bytes = z.number().finite().nonnegative();

const categorySchema = z.object({
  category: z.string(),
  count: z.number().finite().catch(0),
  bytes: bytes.catch(0),
});

export const storageUsageSchema = z.object({
  usedBytes: bytes.optional(),
  dataBytes: bytes.optional(),
  fileBytes: bytes.optional(),
  quotaBytes: bytes.optional(),
  byCategory: z.array(categorySchema).optional(),
  lastMeasuredAt: z.string().nullish(),
  lastCloudBackupAt: z.string().nullish(),
});
export type StorageUsage = z.infer<typeof storageUsageSchema>;
export type StorageCategory = z.infer<typeof categorySchema>;

/** The figures of an answer, or null when it holds none that can be read. */
export function readStorageUsage(value: unknown): StorageUsage | null {
  const parsed = storageUsageSchema.safeParse(value);
  return parsed.success ? parsed.data : null;
}

/** The figures the last pull stored for the organisation, or null when it stored none. */
export function storageUsageFromMeta(meta: SyncMeta | null | undefined): StorageUsage | null {
  return meta?.storage ? readStorageUsage(meta.storage) : null;
}

export async function fetchStorageUsage(fetch: SyncFetch): Promise<StorageUsage | null> {
  return readStorageUsage(await fetch(STORAGE_USAGE_PATH, { timeoutMs: STORAGE_CALL_TIMEOUT_MS }));
}

export async function recomputeStorageUsage(fetch: SyncFetch): Promise<StorageUsage | null> {
  return readStorageUsage(await fetch(STORAGE_RECOMPUTE_PATH, { method: 'POST', timeoutMs: STORAGE_CALL_TIMEOUT_MS }));
}

export type QuotaLevel = 'ok' | 'near' | 'full';
export const QUOTA_NEAR_PERCENT = 90;
export const QUOTA_FULL_PERCENT = 100;

/** Used over quota in per cent; 0 without a quota. */
export function quotaPercent(used: number | undefined, quota: number | undefined): number {
  if (!quota || !(quota > 0)) return 0;
  return ((used ?? 0) / quota) * 100;
}

export function quotaLevel(percent: number): QuotaLevel {
  if (percent >= QUOTA_FULL_PERCENT) return 'full';
  if (percent >= QUOTA_NEAR_PERCENT) return 'near';
  return 'ok';
}
