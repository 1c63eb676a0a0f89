import { BRANCH_CHANGED_EVENT } from '../shell/useShopPath';

export interface BranchChangedDetail {
  /** The new active branch identifier, or "all". */
  branchId: string;
}

/** Tells the pages that hold branch-dependent state (the counter, stock lists) that the branch changed. */
export function dispatchBranchChanged(branchId: string): void {
  if (typeof window === 'undefined') return;
  window.dispatchEvent(new CustomEvent<BranchChangedDetail>(BRANCH_CHANGED_EVENT, { detail: { branchId } }));
}

/** Calls the listener with each change's branch; answers the unsubscribe function. */
export function subscribeBranchChanged(listener: (detail: BranchChangedDetail) => void): () => void {
  if (typeof window === 'undefined') return () => undefined;
  const handle = (event: Event) => {
    const branchId = (event as CustomEvent<Partial<BranchChangedDetail> | null>).detail?.branchId;
    if (typeof branchId === 'string') listener({ branchId });
  };
  window.addEventListener(BRANCH_CHANGED_EVENT, handle);
  return () => window.removeEventListener(BRANCH_CHANGED_EVENT, handle);
}
