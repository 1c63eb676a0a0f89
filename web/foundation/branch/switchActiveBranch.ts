/**
 * Choosing a branch in the switcher: the branch becomes active, every organisation query is
 * read again for it, a shop page reopens under it, and the pages hear of the change.
 */
import type { QueryClient } from '@tanstack/react-query';
import { BRANCH_ALL, setActiveBranchCode, setActiveBranchId } from '../api/activeBranch';
import { navigateBundledShellRoute } from '../shell/navigation';
import { parseShopSubpathFromPath, shopPath } from '../shell/shopRoutes';
import { dispatchBranchChanged } from './branchChangedEvent';
import { branchCodeKey, findBranch, mayViewAllBranches, type ShopBranchConfig } from './shopBranchConfig';

export interface SwitchBranchContext {
  config: ShopBranchConfig;
  queryClient: QueryClient;
  /** The page's path, and its query ("?…" or empty). */
  pathname: string;
  search?: string;
  /** The page router, for when the shell does not open the page itself. */
  navigate?: (href: string) => void;
}

/** The query families that depend on the branch. */
export const BRANCH_DEPENDENT_QUERY_KEYS = [['org'], ['shop', 'bill-counter']] as const;

function isShopPage(pathname: string): boolean {
  return pathname === '/shop' || pathname.startsWith('/shop/');
}

/** Whether the user may choose this branch: "all" only when allowed, another branch never when held to one. */
export function canChooseBranch(config: ShopBranchConfig, branchId: string): boolean {
  if (branchId === BRANCH_ALL) return mayViewAllBranches(config);
  if (!findBranch(config, branchId)) return false;
  return config.lockedBranchId === null || config.lockedBranchId === branchId;
}

/** Makes the branch active; false (and nothing changed) when the user may not choose it. */
export function switchActiveBranch(branchId: string, context: SwitchBranchContext): boolean {
  const { config, queryClient, pathname, search = '', navigate } = context;
  if (!canChooseBranch(config, branchId)) return false;
  const branch = branchId === BRANCH_ALL ? null : findBranch(config, branchId);

  setActiveBranchId(branchId);
  for (const queryKey of BRANCH_DEPENDENT_QUERY_KEYS) void queryClient.invalidateQueries({ queryKey: [...queryKey] });
  if (branch) setActiveBranchCode(branchCodeKey(branch));

  if (isShopPage(pathname)) {
    const key = branch ? branchCodeKey(branch) : BRANCH_ALL;
    const target = `${shopPath(key, parseShopSubpathFromPath(pathname))}${search}`;
    // The built-in pages carry the branch in storage, so the same page simply follows the event.
    if (target !== `${pathname}${search}` && !navigateBundledShellRoute(target)) navigate?.(target);
  }
  dispatchBranchChanged(branchId);
  return true;
}
