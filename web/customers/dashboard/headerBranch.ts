import { BRANCH_ALL, branchSwitcherLabel, type ShopBranchConfig } from '@/foundation';

/**
 * The branch the dashboard's header names after " · ", as the top bar's switcher names it:
 * the active branch, or "All branches" when all are chosen (also when a shop of several
 * branches has none chosen yet); nothing for a shop with no branch to name.
 */
export function dashboardHeaderBranch(config: ShopBranchConfig | undefined, activeBranchId: string | null): string | null {
  if (!config || config.branches.length === 0) return null;
  if (!activeBranchId && config.branches.length < 2) return null;
  return branchSwitcherLabel(config, activeBranchId ?? BRANCH_ALL);
}
