/**
 * The branch key a shop page works with, from its address and the stored active branch.
 */
import { NATIVE_STATIC_PLACEHOLDER } from './bundledPath';
import { BRANCH_URL_ALL, isBranchUuidKey, normalizeBranchUrlKey, parseBranchKeyFromPath } from './shopRoutes';

/** The branch of a path without a key, when nothing is stored. */
export const DEFAULT_BRANCH_KEY = 'main';

export interface StoredActiveBranch {
  /** The stored active branch identifier ("all" for every branch), or null. */
  branchId: string | null;
  /** The stored active branch code (lower case), or null. */
  branchCode: string | null;
}

export function resolveShopBranchKey(pathname: string, stored: StoredActiveBranch): string {
  const key = parseBranchKeyFromPath(pathname);
  if (key !== null) {
    const normalized = normalizeBranchUrlKey(key);
    if (normalized === BRANCH_URL_ALL) return BRANCH_URL_ALL;
    if ((key === NATIVE_STATIC_PLACEHOLDER || isBranchUuidKey(key)) && stored.branchCode) return stored.branchCode;
    return normalized;
  }
  if (stored.branchCode) return stored.branchCode;
  if (stored.branchId === BRANCH_URL_ALL) return BRANCH_URL_ALL;
  return DEFAULT_BRANCH_KEY;
}
