/**
 * Which branch a branch-scoped shop address ("/shop/b/<key>/…") works in. Pure: the frame
 * applies the outcome.
 */
import { BRANCH_ALL } from '../api/activeBranch';
import { NATIVE_STATIC_PLACEHOLDER } from '../shell/bundledPath';
import { normalizeBranchUrlKey } from '../shell/shopRoutes';
import { BRANCH_TEXTS } from './branchTexts';
import { defaultBranchOf, findBranch, lockedBranchOf, type ShopBranch, type ShopBranchConfig } from './shopBranchConfig';

export type BranchKeyResolution =
  | { kind: 'branch'; branch: ShopBranch }
  | { kind: 'all' }
  | { kind: 'refused'; message: string }
  | { kind: 'unknown' };

export interface StoredBranch {
  branchId: string | null;
  branchCode: string | null;
}

function byCode(config: ShopBranchConfig, code: string | null): ShopBranch | null {
  const wanted = (code ?? '').trim().toLowerCase();
  if (wanted === '') return null;
  return config.branches.find((branch) => branch.code.trim().toLowerCase() === wanted) ?? null;
}

function placeholderBranch(config: ShopBranchConfig, stored: StoredBranch): BranchKeyResolution {
  // A user held to one branch works in it, whatever was left active on this device.
  const locked = lockedBranchOf(config);
  if (locked) return { kind: 'branch', branch: locked };
  if (stored.branchId === BRANCH_ALL && config.canViewAllBranches && config.lockedBranchId === null) return { kind: 'all' };
  const branch =
    findBranch(config, stored.branchId) ?? byCode(config, stored.branchCode) ?? defaultBranchOf(config) ?? config.branches[0];
  return branch ? { kind: 'branch', branch } : { kind: 'unknown' };
}

function allBranches(config: ShopBranchConfig): BranchKeyResolution {
  if (config.lockedBranchId !== null) {
    const locked = lockedBranchOf(config);
    return locked ? { kind: 'branch', branch: locked } : { kind: 'refused', message: BRANCH_TEXTS.allBranchesNotAllowed };
  }
  // Not allowed to see every branch and held to none: there is no branch to fall back to.
  if (!config.canViewAllBranches) return { kind: 'refused', message: BRANCH_TEXTS.allBranchesNotAllowed };
  return { kind: 'all' };
}

export function resolveBranchKey(key: string, config: ShopBranchConfig, stored: StoredBranch): BranchKeyResolution {
  let resolution: BranchKeyResolution;
  if (key === NATIVE_STATIC_PLACEHOLDER) resolution = placeholderBranch(config, stored);
  else if (normalizeBranchUrlKey(key) === BRANCH_ALL) resolution = allBranches(config);
  else {
    const branch = byCode(config, key) ?? findBranch(config, key.trim());
    resolution = branch ? { kind: 'branch', branch } : { kind: 'unknown' };
  }
  if (resolution.kind === 'branch' && config.lockedBranchId !== null && resolution.branch.id !== config.lockedBranchId) {
    return { kind: 'refused', message: BRANCH_TEXTS.differentBranch };
  }
  return resolution;
}
