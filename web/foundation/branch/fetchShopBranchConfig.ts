/**
 * The shop's branch configuration: from the cloud when it can be asked, else from what the
 * device keeps. It never fails: with nothing known the answer is the empty configuration.
 */
import { getActiveOrganizationId } from '../api/activeOrganization';
import { apiFetch } from '../api/apiFetch';
import { getApiRuntime } from '../api/apiRuntime';
import { applyActiveBranchFromConfig } from './applyActiveBranchFromConfig';
import { cacheShopBranchConfigFromApiResponse, writeShopBranchConfigCache } from './branchConfigCache';
import { resolveOfflineShopBranchConfigWithOrigin } from './resolveOfflineShopBranchConfig';
import { emptyShopBranchConfig, type ShopBranchConfig } from './shopBranchConfig';

export const SHOP_BRANCH_CONFIG_PATH = '/api/v1/shop/branches?config=1';
/** A cloud that does not answer in this time leaves the shop pages on the device's copy. */
export const SHOP_BRANCH_CONFIG_TIMEOUT_MS = 15_000;

export interface FetchShopBranchConfigOptions {
  preferNetwork?: boolean;
}

/** The device's local API answers this call offline; its answer says it came from the device. */
function answeredByDevice(answer: unknown): boolean {
  return (answer as { source?: unknown } | null)?.source === 'offline';
}

/**
 * The offline configuration (cached copy, display cache, active branch, local store), written to
 * the cache when it came from elsewhere and applied to the active branch; the empty configuration
 * when the device knows no branch.
 */
async function offlineShopBranchConfig(orgId: string): Promise<ShopBranchConfig> {
  try {
    const found = await resolveOfflineShopBranchConfigWithOrigin(orgId);
    if (!found || found.config.branches.length === 0) return emptyShopBranchConfig('offline');
    // A copy already in the cache keeps its own date; anything rebuilt is kept for next time.
    if (found.origin !== 'cache') writeShopBranchConfigCache(orgId, found.config);
    applyActiveBranchFromConfig(found.config);
    return { ...found.config, source: 'offline' };
  } catch {
    return emptyShopBranchConfig('offline');
  }
}

export async function fetchShopBranchConfig(
  orgId: string | null | undefined,
  { preferNetwork = true }: FetchShopBranchConfigOptions = {},
): Promise<ShopBranchConfig> {
  if (!orgId) return emptyShopBranchConfig('offline');
  // The cloud answers for the active organisation only; another one's copy must not be overwritten with it.
  const askCloud = preferNetwork && getApiRuntime().isOnline() && getActiveOrganizationId() === orgId;
  if (askCloud) {
    try {
      const answer = await apiFetch(SHOP_BRANCH_CONFIG_PATH, { timeoutMs: SHOP_BRANCH_CONFIG_TIMEOUT_MS });
      if (!answeredByDevice(answer)) return { ...cacheShopBranchConfigFromApiResponse(orgId, answer), source: 'network' };
    } catch {
      // Continue with what the device keeps.
    }
  }
  return offlineShopBranchConfig(orgId);
}

/**
 * Makes sure the device holds a configuration for working offline (after sign-in and after an
 * offline start): the offline configuration, applied to the active branch and cached.
 */
export async function seedOfflineShopBranchConfig(orgId: string | null | undefined): Promise<ShopBranchConfig | null> {
  if (!orgId) return null;
  const config = await offlineShopBranchConfig(orgId);
  return config.branches.length > 0 ? config : null;
}
