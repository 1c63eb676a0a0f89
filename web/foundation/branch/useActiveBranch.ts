'use client';

import { useSyncExternalStore } from 'react';
import { getActiveBranchCode, getActiveBranchId } from '../api/activeBranch';
import { BRANCH_CHANGED_EVENT } from '../shell/useShopPath';

const SEPARATOR = '\u0000';

function subscribe(onChange: () => void): () => void {
  window.addEventListener(BRANCH_CHANGED_EVENT, onChange);
  window.addEventListener('storage', onChange);
  return () => {
    window.removeEventListener(BRANCH_CHANGED_EVENT, onChange);
    window.removeEventListener('storage', onChange);
  };
}

const snapshot = () => `${getActiveBranchId() ?? ''}${SEPARATOR}${getActiveBranchCode() ?? ''}`;

/** The stored active branch, re-read on every branch change of this page or another tab. */
export function useActiveBranch(): { branchId: string | null; branchCode: string | null } {
  const value = useSyncExternalStore(subscribe, snapshot, () => SEPARATOR);
  const [branchId, branchCode] = value.split(SEPARATOR);
  return { branchId: branchId || null, branchCode: branchCode || null };
}
