/**
 * The branch the top bar settles on when a configuration arrives (and again whenever the
 * organisation's settings change).
 */
import { BRANCH_ALL, getActiveBranchId, setActiveBranchCode, setActiveBranchId } from '../api/activeBranch';
import { dispatchBranchChanged } from './branchChangedEvent';
import { branchCodeKey, defaultBranchOf, findBranch, mayViewAllBranches, type ShopBranchConfig } from './shopBranchConfig';

/**
 * The restricted branch when there is one; else "all" while "all" is active and allowed; else the
 * active branch when it is in the configuration; else "all" when multi-store is on and allowed;
 * else the default branch, else the first. "All" is allowed only with two branches or more. Null
 * when the configuration offers nothing.
 */
export function chooseActiveBranch(config: ShopBranchConfig, activeBranchId: string | null): string | null {
  if (config.lockedBranchId) return config.lockedBranchId;
  // With a single branch there is no switcher to leave "all" by, and the counter cannot bill in it.
  const allAllowed = mayViewAllBranches(config) && config.branches.length >= 2;
  if (activeBranchId === BRANCH_ALL && allAllowed) return BRANCH_ALL;
  if (findBranch(config, activeBranchId)) return activeBranchId;
  if (config.settings.enabled && allAllowed) return BRANCH_ALL;
  return (defaultBranchOf(config) ?? config.branches[0])?.id ?? null;
}

/** Stores the top bar's choice (with its code unless it is "all"); the pages hear of a change. */
export function applyTopBarBranchChoice(config: ShopBranchConfig): string | null {
  const before = getActiveBranchId();
  const chosen = chooseActiveBranch(config, before);
  if (chosen === null) return null;
  setActiveBranchId(chosen);
  if (chosen !== BRANCH_ALL) {
    const branch = findBranch(config, chosen);
    if (branch) setActiveBranchCode(branchCodeKey(branch));
  }
  if (chosen !== before) dispatchBranchChanged(chosen);
  return chosen;
}
