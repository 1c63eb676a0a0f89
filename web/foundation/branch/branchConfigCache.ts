/**
 * The last branch configuration of each organisation in the web view's storage, so the shop
 * pages know their branches without a network. A damaged or unreadable copy counts as none.
 */
import { readStored, writeStored } from '../api/pageStorage';
import { readShopBranchConfig, type ShopBranchConfig } from './shopBranchConfig';

export const BRANCH_CONFIG_CACHE_PREFIX = 'kalvendrix.shop.branchConfig.v1.';

export function branchConfigCacheKey(orgId: string): string {
  return `${BRANCH_CONFIG_CACHE_PREFIX}${orgId}`;
}

/** The cached configuration, or null when there is none, it does not parse or it names no branch. */
export function readShopBranchConfigCache(orgId: string | null | undefined): ShopBranchConfig | null {
  if (!orgId) return null;
  const text = readStored(branchConfigCacheKey(orgId));
  if (text === null) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return null;
  const config = readShopBranchConfig(parsed);
  return config.branches.length > 0 ? config : null;
}

/** Stores the configuration stamped now (where it came from is not part of the copy). */
export function writeShopBranchConfigCache(orgId: string | null | undefined, config: ShopBranchConfig): void {
  if (!orgId) return;
  const record = {
    branches: config.branches,
    lockedBranchId: config.lockedBranchId,
    canViewAllBranches: config.canViewAllBranches,
    settings: config.settings,
    cachedAt: new Date().toISOString(),
  };
  writeStored(branchConfigCacheKey(orgId), JSON.stringify(record));
}

/**
 * The cloud's answer read with its defaults; cached only when it names at least one branch, so
 * an answer without branches never replaces a good copy.
 */
export function cacheShopBranchConfigFromApiResponse(orgId: string | null | undefined, answer: unknown): ShopBranchConfig {
  const config = readShopBranchConfig(answer);
  delete config.cachedAt;
  if (config.branches.length > 0) writeShopBranchConfigCache(orgId, config);
  return config;
}
