/**
 * The last branch configuration of each organisation in the web view's storage, so the shop
 * pages know their branches without a network. A damaged or unreadable copy counts as none.
 */
import { readStored, removeStored, writeStored } from '../api/pageStorage';
import { useAuthStore } from '../session/authStore';
import { readOfflineSessionTicket } from '../session/offlineTicket';
import { readShopBranchConfig, type ShopBranchConfig } from './shopBranchConfig';

export const BRANCH_CONFIG_CACHE_PREFIX = 'kalvendrix.shop.branchConfig.v1.';

export function branchConfigCacheKey(orgId: string): string {
  return `${BRANCH_CONFIG_CACHE_PREFIX}${orgId}`;
}

/**
 * The signed-in user (offline: the user of the offline ticket), or null when no one is known. The
 * configuration carries that user's own branch restriction, so a copy is one user's, not the shop's.
 */
function currentUserId(): string | null {
  return useAuthStore.getState().user?.id || readOfflineSessionTicket()?.userId || null;
}

/**
 * The cached configuration, or null when there is none, it does not parse, it names no branch or
 * it was kept for another user than the one signed in.
 */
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
  const owner = (parsed as { userId?: unknown }).userId;
  const user = currentUserId();
  if (typeof owner === 'string' && owner !== '' && owner !== user) return null;
  const config = readShopBranchConfig(parsed);
  return config.branches.length > 0 ? config : null;
}

/** Stores the configuration stamped now (where it came from is not part of the copy). */
export function writeShopBranchConfigCache(orgId: string | null | undefined, config: ShopBranchConfig): void {
  if (!orgId) return;
  const record = {
    userId: currentUserId(),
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

/** Removes every organisation's cached configuration (the session ended; the next user reads their own). */
export function clearShopBranchConfigCaches(): void {
  if (typeof localStorage === 'undefined') return;
  const keys: string[] = [];
  try {
    for (let i = 0; i < localStorage.length; i += 1) {
      const key = localStorage.key(i);
      if (key?.startsWith(BRANCH_CONFIG_CACHE_PREFIX)) keys.push(key);
    }
  } catch {
    return;
  }
  for (const key of keys) removeStored(key);
}
