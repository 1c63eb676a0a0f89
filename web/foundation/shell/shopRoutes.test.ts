import { describe, expect, it } from 'vitest';
import {
  branchIdToKey,
  isBranchScopedShopPath,
  isBranchUuidKey,
  isNativeStaticBranchPlaceholder,
  isShopNavActive,
  legacyShopPathToBranchPath,
  mapNavItemsWithShopBranch,
  normalizeBranchUrlKey,
  parseBranchKeyFromPath,
  parseShopSubpathFromPath,
  resolveShopHref,
  shopPath,
  toLegacyShopPath,
} from './shopRoutes';
import { resolveShopBranchKey } from './shopBranchKey';

const BRANCH_ID = '0b5c1a52-8d3e-4c6f-9a27-5e1f0d2c7b44';

describe('shop routes', () => {
  it.each([
    ['main', 'counter', '/shop/b/_/counter'],
    ['all', '/invoices/new?mode=counter', '/shop/b/_/invoices/new?mode=counter'],
    ['main', '', '/shop/b/_'],
    ['main', '/', '/shop/b/_/'],
  ])('shopPath(%s, %j) is %s', (key, subpath, expected) => {
    expect(shopPath(key, subpath)).toBe(expected);
  });

  it.each([
    ['/shop/b/main/counter', 'main'],
    ['/shop/b/Main%20Road/counter', 'Main Road'],
    ['/shop/b/%E0%A4/counter', '%E0%A4'],
    ['/shop/b/_?x=1', '_'],
    ['/shop/b/', null],
    ['/shop/counter', null],
    ['/dashboard', null],
  ])('the branch key of %s is %j', (path, key) => {
    expect(parseBranchKeyFromPath(path)).toBe(key);
    expect(isBranchScopedShopPath(path)).toBe(key !== null);
  });

  it.each([
    ['/shop/b/_', '/'],
    ['/shop/b/main/invoices/new', '/invoices/new'],
    ['/shop/b/main?tab=1', '/?tab=1'],
    ['/shop', '/'],
    ['/shop/returns', '/returns'],
    ['/shopping', '/shopping'],
    ['/dashboard', '/dashboard'],
  ])('the shop subpath of %s is %s', (path, subpath) => {
    expect(parseShopSubpathFromPath(path)).toBe(subpath);
  });

  it.each([
    ['/shop/b/_/returns', '/shop/returns'],
    ['/shop/b/main', '/shop'],
    ['/shop/b/main/invoices?page=2', '/shop/invoices?page=2'],
    ['/shop/invoices', '/shop/invoices'],
    ['/staff', '/staff'],
  ])('toLegacyShopPath(%s) is %s', (path, legacy) => {
    expect(toLegacyShopPath(path)).toBe(legacy);
  });

  it.each([
    ['/shop/invoices/new?mode=counter', '/shop/b/_/invoices/new?mode=counter'],
    ['/shop', '/shop/b/_/'],
    ['/shop/b/main/scan', '/shop/b/main/scan'],
    ['/staff/scan', '/staff/scan'],
    ['/shopping', '/shopping'],
  ])('an older address %s becomes %s', (path, branchPath) => {
    expect(legacyShopPathToBranchPath(path, 'main')).toBe(branchPath);
    expect(resolveShopHref(path, 'main')).toBe(branchPath);
  });

  it('makes every navigation link and child link branch-scoped', () => {
    const items = [
      { label: 'Invoices', href: '/shop/invoices', children: [{ label: 'Retail', href: '/shop/invoices/retail' }] },
      { label: 'Staff', href: '/staff' },
    ];
    expect(mapNavItemsWithShopBranch(items, 'main')).toEqual([
      { label: 'Invoices', href: '/shop/b/_/invoices', children: [{ label: 'Retail', href: '/shop/b/_/invoices/retail' }] },
      { label: 'Staff', href: '/staff' },
    ]);
  });

  it.each([
    ['/shop/b/main/invoices/', '/shop/invoices', true],
    ['/shop/b/_/invoices/123', '/shop/b/all/invoices', true],
    ['/shop/b/main/invoices-old', '/shop/invoices', false],
    ['/shop/b/main/inventory', '/shop/invoices', false],
    ['/staff/scan', '/staff', true],
    ['/staffing', '/staff', false],
    ['/settings/profile/', '/settings/profile', true],
  ])('%s under the entry %s is active: %s', (current, target, active) => {
    expect(isShopNavActive(current, target)).toBe(active);
  });

  it('reads branch keys', () => {
    expect(normalizeBranchUrlKey('  ALL ')).toBe('all');
    expect(normalizeBranchUrlKey(' Main ')).toBe('main');
    expect(isBranchUuidKey(BRANCH_ID)).toBe(true);
    expect(isBranchUuidKey('main')).toBe(false);
    expect(isNativeStaticBranchPlaceholder('_')).toBe(true);
    expect(isNativeStaticBranchPlaceholder('main')).toBe(false);
    expect(branchIdToKey('all', {})).toBe('all');
    expect(branchIdToKey(BRANCH_ID, { [BRANCH_ID]: 'mg-road' })).toBe('mg-road');
    expect(branchIdToKey(BRANCH_ID, new Map())).toBe(BRANCH_ID);
  });
});

describe('the branch key of a shop page', () => {
  const nothing = { branchId: null, branchCode: null };
  it.each([
    ['/shop/b/ALL/counter', { branchId: BRANCH_ID, branchCode: 'mg-road' }, 'all'],
    ['/shop/b/_/counter', { branchId: BRANCH_ID, branchCode: 'mg-road' }, 'mg-road'],
    [`/shop/b/${BRANCH_ID}/counter`, { branchId: BRANCH_ID, branchCode: 'mg-road' }, 'mg-road'],
    ['/shop/b/_/counter', nothing, '_'],
    [`/shop/b/${BRANCH_ID.toUpperCase()}/counter`, nothing, BRANCH_ID],
    ['/shop/b/Andheri/counter', { branchId: BRANCH_ID, branchCode: 'mg-road' }, 'andheri'],
    ['/dashboard', { branchId: BRANCH_ID, branchCode: 'mg-road' }, 'mg-road'],
    ['/dashboard', { branchId: 'all', branchCode: null }, 'all'],
    ['/dashboard', nothing, 'main'],
  ])('%s with %j is %s', (path, stored, key) => {
    expect(resolveShopBranchKey(path, stored)).toBe(key);
  });
});
