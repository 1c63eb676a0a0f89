import { BRANCH_ALL } from '@/foundation/api';

export const BRANCH_RULE_TEXTS = {
  allBranchesPage: 'Select a single branch from the header to add items and checkout. All branches view is read-only for billing.',
  noBranchPage: 'Select a branch from the header before adding items or checkout.',
  allBranchesAction: 'Select a single branch from the header — billing is disabled while viewing All branches.',
  noBranchAction: 'Select a branch from the header before adding items or checkout.',
  hubAllBranches: 'All-branches view — bills save to your default branch.',
} as const;

export function billingAtText(branchName: string): string {
  return `Billing at: ${branchName}`;
}

export interface BillingBranchInput {
  /** The active branch identifier, "all", or null. */
  branchId: string | null;
  branches: readonly { id: string; name: string; isDefault: boolean }[];
  /** This device keeps the shop locally and syncs it. */
  isSyncHub: boolean;
  /** The shop lets a hub bill while "All branches" is chosen. */
  hubMayBillAllBranches: boolean;
}

export interface BillingBranch {
  /** The sentence shown on the page instead of the branch line, when billing is blocked. */
  pageNotice: string | null;
  /** The warning every add or pay action shows while blocked. */
  actionBlock: string | null;
  /** "Billing at: …", when the page bills. */
  billingAt: string | null;
  /** The hub's note while it bills from the all-branches view. */
  hubNote: string | null;
}

/** Billing needs one branch; a hub of a shop that allows it bills the all-branches view to its default branch. */
export function resolveBillingBranch(input: BillingBranchInput): BillingBranch {
  const defaultBranch = input.branches.find((b) => b.isDefault) ?? input.branches[0] ?? null;
  if (input.branchId === BRANCH_ALL) {
    if (input.isSyncHub && input.hubMayBillAllBranches && defaultBranch) {
      return { pageNotice: null, actionBlock: null, billingAt: billingAtText(defaultBranch.name), hubNote: BRANCH_RULE_TEXTS.hubAllBranches };
    }
    return { pageNotice: BRANCH_RULE_TEXTS.allBranchesPage, actionBlock: BRANCH_RULE_TEXTS.allBranchesAction, billingAt: null, hubNote: null };
  }
  if (!input.branchId) {
    return { pageNotice: BRANCH_RULE_TEXTS.noBranchPage, actionBlock: BRANCH_RULE_TEXTS.noBranchAction, billingAt: null, hubNote: null };
  }
  const branch = input.branches.find((b) => b.id === input.branchId);
  return { pageNotice: null, actionBlock: null, billingAt: branch ? billingAtText(branch.name) : null, hubNote: null };
}
