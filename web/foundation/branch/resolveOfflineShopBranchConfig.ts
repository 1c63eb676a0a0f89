/**
 * The branch configuration to work with when the cloud cannot be asked, from the best source the
 * device has: its cached copy, the session's display cache, the stored active branch, or the
 * records of the local store.
 */
import { BRANCH_ALL, getActiveBranchCode, getActiveBranchId } from '../api/activeBranch';
import { readNativeDisplayCache } from '../session/displayCache';
import { readShopBranchConfigCache } from './branchConfigCache';
import { inferBranchConfigFromLocalDb } from './inferBranchConfigFromLocalDb';
import { defaultMultiStoreSettings, type ShopBranchConfig } from './shopBranchConfig';

export type OfflineBranchConfigOrigin = 'cache' | 'display-cache' | 'active-branch' | 'local-store';

export interface OfflineBranchConfig {
  config: ShopBranchConfig;
  origin: OfflineBranchConfigOrigin;
}

/** The one branch the device knows of, with the user held to it (no "All branches"). */
function singleBranch(id: string, code: string): ShopBranchConfig {
  return {
    branches: [{ id, code, name: '', isDefault: true }],
    lockedBranchId: id,
    canViewAllBranches: false,
    settings: defaultMultiStoreSettings(),
  };
}

function lower(code: string | null | undefined): string {
  return (code ?? '').trim().toLowerCase();
}

function readDisplayCacheSafely() {
  try {
    return readNativeDisplayCache();
  } catch {
    return null;
  }
}

/** Like `resolveOfflineShopBranchConfig`, also telling which source answered. */
export async function resolveOfflineShopBranchConfigWithOrigin(
  orgId: string | null | undefined,
): Promise<OfflineBranchConfig | null> {
  if (!orgId) return null;
  const cached = readShopBranchConfigCache(orgId);
  if (cached) return { config: cached, origin: 'cache' };

  const display = readDisplayCacheSafely();
  if (display && display.activeOrganizationId === orgId && display.defaultBranchId) {
    const code = lower(display.defaultBranchCode) || lower(getActiveBranchCode()) || 'main';
    return { config: singleBranch(display.defaultBranchId, code), origin: 'display-cache' };
  }

  const active = getActiveBranchId();
  if (active && active !== BRANCH_ALL) {
    return { config: singleBranch(active, lower(getActiveBranchCode()) || 'main'), origin: 'active-branch' };
  }

  let inferred: ShopBranchConfig | null = null;
  try {
    inferred = await inferBranchConfigFromLocalDb(orgId);
  } catch {
    inferred = null;
  }
  return inferred ? { config: inferred, origin: 'local-store' } : null;
}

/** The offline configuration of the organisation, or null when the device knows no branch of it. */
export async function resolveOfflineShopBranchConfig(orgId: string | null | undefined): Promise<ShopBranchConfig | null> {
  return (await resolveOfflineShopBranchConfigWithOrigin(orgId))?.config ?? null;
}
