'use client';

import { usePathname, useRouter } from 'next/navigation';
import { useCallback, useMemo, useSyncExternalStore } from 'react';
import { getActiveBranchCode, getActiveBranchId } from '../api/activeBranch';
import { navigateBundledShellRoute } from './navigation';
import { resolveShopBranchKey } from './shopBranchKey';
import { parseBranchKeyFromPath, shopPath } from './shopRoutes';

/** The window event the branch switch sends. */
export const BRANCH_CHANGED_EVENT = 'dravelle:branch-changed';

const SEPARATOR = '\u0000';

function subscribeToBranch(onChange: () => void): () => void {
  window.addEventListener(BRANCH_CHANGED_EVENT, onChange);
  window.addEventListener('storage', onChange);
  return () => {
    window.removeEventListener(BRANCH_CHANGED_EVENT, onChange);
    window.removeEventListener('storage', onChange);
  };
}

function storedBranchSnapshot(): string {
  return `${getActiveBranchId() ?? ''}${SEPARATOR}${getActiveBranchCode() ?? ''}`;
}

/** The stored active branch, re-read on every branch change of this page or another tab. */
export function useActiveBranch(): { branchId: string | null; branchCode: string | null } {
  const snapshot = useSyncExternalStore(subscribeToBranch, storedBranchSnapshot, () => SEPARATOR);
  const [branchId, branchCode] = snapshot.split(SEPARATOR);
  return { branchId: branchId || null, branchCode: branchCode || null };
}

export interface ShopPathApi {
  branchKey: string;
  shopPath: (subpath?: string) => string;
  parseBranchKeyFromPath: typeof parseBranchKeyFromPath;
}

export function useShopPath(): ShopPathApi {
  const pathname = usePathname() ?? '';
  const { branchId, branchCode } = useActiveBranch();
  const branchKey = resolveShopBranchKey(pathname, { branchId, branchCode });
  return useMemo(
    () => ({ branchKey, shopPath: (subpath = '') => shopPath(branchKey, subpath), parseBranchKeyFromPath }),
    [branchKey],
  );
}

/** Opens shop pages: through the shell when it serves the pages, else through the router. */
export function useShopRouter() {
  const router = useRouter();
  const { branchKey } = useShopPath();
  const push = useCallback(
    (subpath: string) => {
      const href = shopPath(branchKey, subpath);
      if (!navigateBundledShellRoute(href)) router.push(href);
    },
    [branchKey, router],
  );
  return useMemo(() => ({ push }), [push]);
}
