/**
 * The branch key an older "/shop/..." address (without one) is opened under.
 */
import { BRANCH_ALL, getActiveBranchId } from '../api/activeBranch';
import { readShopBranchConfigCache } from './branchConfigCache';
import { fetchShopBranchConfig } from './fetchShopBranchConfig';
import { branchCodeKey, defaultBranchOf, findBranch, type ShopBranchConfig } from './shopBranchConfig';

function defaultOrFirstKey(config: ShopBranchConfig | null): string | null {
  const branch = config ? (defaultBranchOf(config) ?? config.branches[0]) : undefined;
  return branch ? branchCodeKey(branch) : null;
}

/**
 * "all" while every branch is active; else the active branch's code when the configuration (the
 * cached copy, else a fresh read) knows it, else the default or first branch's code. Null when no
 * branch is known at all: the page is then shown as it is.
 */
export async function legacyShopBranchKey(orgId: string | null): Promise<string | null> {
  const active = getActiveBranchId();
  if (active === BRANCH_ALL) return BRANCH_ALL;
  try {
    const config = readShopBranchConfigCache(orgId) ?? (await fetchShopBranchConfig(orgId));
    const branch = findBranch(config, active);
    const key = branch ? branchCodeKey(branch) : defaultOrFirstKey(config);
    if (key) return key;
  } catch {
    // Fall back to the cached copy below.
  }
  return defaultOrFirstKey(readShopBranchConfigCache(orgId));
}
