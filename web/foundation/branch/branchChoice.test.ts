// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getActiveBranchCode, getActiveBranchId, setActiveBranchCode, setActiveBranchId } from '../api/activeBranch';
import { BRANCH_CHANGED_EVENT } from '../shell/useShopPath';
import { applyActiveBranchFromConfig } from './applyActiveBranchFromConfig';
import { branch, config, freshBranchWorld, leaveBranchWorld } from './branch.testkit';
import { applyTopBarBranchChoice, chooseActiveBranch } from './chooseActiveBranch';
import { resolveBranchKey, type BranchKeyResolution } from './resolveBranchKey';
import type { ShopBranchConfig } from './shopBranchConfig';

beforeEach(() => {
  freshBranchWorld();
});
afterEach(() => leaveBranchWorld());

const MAIN = branch('b-main', 'Main', { isDefault: true });
const STATION = branch('b-station', 'station');
const two = (extra: Partial<ShopBranchConfig> = {}) => config([MAIN, STATION], extra);
const off = { enabled: false, preset: 'independent', customers: 'ISOLATED', inventory: 'ISOLATED', udhaar: 'ISOLATED' } as const;

describe('the top bar’s branch choice', () => {
  it.each<{ name: string; config: ShopBranchConfig; active: string | null; chosen: string | null }>([
    { name: 'the restricted branch first', config: two({ lockedBranchId: 'b-station' }), active: 'all', chosen: 'b-station' },
    { name: '"all" stays while allowed', config: two(), active: 'all', chosen: 'all' },
    { name: '"all" never for a user who may not view all', config: two({ canViewAllBranches: false }), active: 'all', chosen: 'b-main' },
    { name: 'a known active branch stays', config: two(), active: 'b-station', chosen: 'b-station' },
    { name: 'multi-store on: every branch', config: two(), active: 'b-gone', chosen: 'all' },
    { name: 'multi-store on with one branch: that branch', config: config([STATION]), active: 'all', chosen: 'b-station' },
    { name: 'multi-store off: the default branch', config: two({ settings: off }), active: null, chosen: 'b-main' },
    { name: 'no default: the first branch', config: config([STATION, branch('b-mall', 'mall')], { settings: off }), active: null, chosen: 'b-station' },
    { name: 'nothing to choose from', config: config([], { settings: off }), active: null, chosen: null },
  ])('$name', ({ config: given, active, chosen }) => {
    expect(chooseActiveBranch(given, active)).toBe(chosen);
  });

  it('stores the choice with its lower-case code and tells the pages only when it changed', () => {
    const heard = vi.fn();
    window.addEventListener(BRANCH_CHANGED_EVENT, heard);
    setActiveBranchId('b-gone');
    applyTopBarBranchChoice(two({ settings: off }));
    expect([getActiveBranchId(), getActiveBranchCode()]).toEqual(['b-main', 'main']);
    expect(heard).toHaveBeenCalledTimes(1);
    expect((heard.mock.calls[0]![0] as CustomEvent).detail).toEqual({ branchId: 'b-main' });

    applyTopBarBranchChoice(two({ settings: off }));
    expect(heard).toHaveBeenCalledTimes(1);

    window.removeEventListener(BRANCH_CHANGED_EVENT, heard);
  });
});

describe('applyActiveBranchFromConfig', () => {
  it.each<{ name: string; active: string | null; config: ShopBranchConfig; expected: [string | null, string | null] }>([
    { name: 'a known active branch keeps its place and its code is stored again', active: 'b-station', config: two(), expected: ['b-station', 'station'] },
    { name: 'an unknown one gives way to the default', active: 'b-gone', config: two(), expected: ['b-main', 'main'] },
    { name: '"all" gives way to the default', active: 'all', config: two(), expected: ['b-main', 'main'] },
    { name: 'without a default the first', active: null, config: config([STATION, MAIN].map((b) => ({ ...b, isDefault: false }))), expected: ['b-station', 'station'] },
    { name: 'a branch without a code is stored as "main"', active: null, config: config([branch('b-x', '  ', { isDefault: true })]), expected: ['b-x', 'main'] },
    { name: 'a restricted user ends in their branch', active: 'b-main', config: two({ lockedBranchId: 'b-station' }), expected: ['b-station', 'station'] },
    { name: 'no branches change nothing', active: 'b-main', config: config([]), expected: ['b-main', 'kept'] },
  ])('$name', ({ active, config: given, expected }) => {
    setActiveBranchId(active);
    setActiveBranchCode('kept');
    applyActiveBranchFromConfig(given);
    expect([getActiveBranchId(), getActiveBranchCode()]).toEqual(expected);
  });
});

describe('resolving the branch key of a shop address', () => {
  const branchOf = (id: string): BranchKeyResolution => ({ kind: 'branch', branch: [MAIN, STATION].find((b) => b.id === id)! });
  const refused = (message: string): BranchKeyResolution => ({ kind: 'refused', message });
  const ALL_REFUSED = refused('All branches view is not allowed.');
  const OTHER_BRANCH = refused('You are assigned to a different branch.');

  it.each<{ name: string; key: string; config: ShopBranchConfig; stored?: [string | null, string | null]; expected: BranchKeyResolution }>([
    { name: '"_" with "all" active and allowed', key: '_', config: two(), stored: ['all', null], expected: { kind: 'all' } },
    { name: '"_" with "all" active but not allowed', key: '_', config: two({ canViewAllBranches: false }), stored: ['all', null], expected: branchOf('b-main') },
    { name: '"_" with the active branch', key: '_', config: two(), stored: ['b-station', 'main'], expected: branchOf('b-station') },
    { name: '"_" with only the stored code', key: '_', config: two(), stored: [null, 'STATION'], expected: branchOf('b-station') },
    { name: '"_" with nothing stored', key: '_', config: two(), expected: branchOf('b-main') },
    { name: '"_" for a restricted user whatever is stored', key: '_', config: two({ lockedBranchId: 'b-station' }), stored: ['b-main', 'main'], expected: branchOf('b-station') },
    { name: '"all" for a user who may view all', key: 'ALL', config: two(), expected: { kind: 'all' } },
    { name: '"all" for a restricted user is their branch', key: 'all', config: two({ lockedBranchId: 'b-station', canViewAllBranches: false }), expected: branchOf('b-station') },
    { name: '"all" for a restricted user even when the flag says otherwise', key: 'all', config: two({ lockedBranchId: 'b-station' }), expected: branchOf('b-station') },
    { name: '"all" for a user restricted to a branch not in the list', key: 'all', config: two({ lockedBranchId: 'b-gone', canViewAllBranches: false }), expected: ALL_REFUSED },
    { name: '"all" for a user who may not view all and has no branch', key: 'all', config: two({ canViewAllBranches: false }), expected: ALL_REFUSED },
    { name: 'a code, ignoring case', key: 'MAIN', config: two(), expected: branchOf('b-main') },
    { name: 'an identifier', key: 'b-station', config: two(), expected: branchOf('b-station') },
    { name: 'another branch than the assigned one', key: 'main', config: two({ lockedBranchId: 'b-station' }), expected: OTHER_BRANCH },
    { name: 'a code the shop does not have', key: 'airport', config: two(), expected: { kind: 'unknown' } },
  ])('$name', ({ key, config: given, stored = [null, null], expected }) => {
    expect(resolveBranchKey(key, given, { branchId: stored[0], branchCode: stored[1] })).toEqual(expected);
  });
});
