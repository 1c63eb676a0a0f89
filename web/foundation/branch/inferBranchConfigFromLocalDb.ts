/**
 * A branch configuration rebuilt from the records on this device, for a PC that has billed here
 * but never kept a copy of the configuration (or lost it).
 */
import { BRANCH_ALL, getActiveBranchCode, getActiveBranchId } from '../api/activeBranch';
import { BRANCH_RECORD_STORES, getLocalBranchRecords } from './localBranchRecords';
import { defaultMultiStoreSettings, idText, type ShopBranch, type ShopBranchConfig } from './shopBranchConfig';

/** How many characters of an identifier stand in for the code of a branch we know nothing else of. */
export const INFERRED_CODE_LENGTH = 8;

async function branchIdsOnDevice(orgId: string): Promise<string[]> {
  const found = new Set<string>();
  for (const store of BRANCH_RECORD_STORES) {
    let records: readonly unknown[];
    try {
      records = await getLocalBranchRecords().readRecords(store, orgId);
    } catch {
      continue; // an unreadable store holds nothing we can use
    }
    if (!Array.isArray(records)) continue;
    for (const record of records) {
      const id = idText((record as { branchId?: unknown } | null)?.branchId);
      if (id !== '' && id !== BRANCH_ALL) found.add(id);
    }
  }
  return [...found];
}

/**
 * The distinct branches of the organisation's sales, stock, purchases and returns, or null when
 * none names a branch. The branch worked in (the active one when found, else the first) is the
 * default and carries the stored code ("main" when none); the others get the start of their
 * identifier as code. One branch restricts the user to it; several allow "All branches".
 */
export async function inferBranchConfigFromLocalDb(orgId: string | null | undefined): Promise<ShopBranchConfig | null> {
  if (!orgId) return null;
  const ids = await branchIdsOnDevice(orgId);
  if (ids.length === 0) return null;
  const active = getActiveBranchId();
  const current = active && ids.includes(active) ? active : ids[0]!;
  const currentCode = getActiveBranchCode()?.trim().toLowerCase() || 'main';
  const branches: ShopBranch[] = ids.map((id) => ({
    id,
    code: id === current ? currentCode : id.slice(0, INFERRED_CODE_LENGTH).toLowerCase(),
    name: '',
    isDefault: id === current,
  }));
  return {
    branches,
    lockedBranchId: ids.length === 1 ? current : null,
    canViewAllBranches: ids.length > 1,
    settings: defaultMultiStoreSettings(),
  };
}
