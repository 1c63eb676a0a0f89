import { BRANCH_ALL, getActiveBranchId, setActiveBranchCode, setActiveBranchId } from '../api/activeBranch';
import { branchCodeKey, defaultBranchOf, findBranch, lockedBranchOf, type ShopBranchConfig } from './shopBranchConfig';

/**
 * Makes the active branch one of the configuration's branches. An active branch that is in the
 * configuration stays (its code is stored again); otherwise the default branch, else the first
 * becomes active. A user held to one branch always ends in that branch, also offline, where no
 * server would refuse another one. Answers the active branch identifier (null: nothing to apply).
 */
export function applyActiveBranchFromConfig(config: ShopBranchConfig | null | undefined): string | null {
  if (!config || config.branches.length === 0) return null;
  const active = getActiveBranchId();
  const locked = lockedBranchOf(config);
  const kept = active && active !== BRANCH_ALL ? findBranch(config, active) : null;

  const chosen = locked ?? (kept ? kept : (defaultBranchOf(config) ?? config.branches[0]!));
  if (chosen.id !== active) setActiveBranchId(chosen.id);
  setActiveBranchCode(branchCodeKey(chosen));
  return chosen.id;
}
