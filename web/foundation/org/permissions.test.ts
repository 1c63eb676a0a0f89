import { describe, expect, it } from 'vitest';
import {
  canAccessProjectsNav,
  canManageOrg,
  hasPermission,
  ORG_ROLES,
  PERMISSIONS,
  ROLE_PERMISSIONS,
  type OrgRole,
} from './permissions';

describe('role permissions', () => {
  it('names 84 distinct permissions', () => {
    expect(PERMISSIONS).toHaveLength(84);
    expect(new Set(PERMISSIONS).size).toBe(84);
  });

  it.each<[OrgRole, number]>([
    ['OWNER', 82],
    ['PARTNER', 48],
    ['ACCOUNTANT', 41],
    ['VIEWER', 8],
    ['CASHIER', 12],
  ])('%s holds %i permissions, each of them through hasPermission', (role, count) => {
    expect(ROLE_PERMISSIONS[role]).toHaveLength(count);
    expect(PERMISSIONS.filter((permission) => hasPermission(role, permission))).toHaveLength(count);
  });

  it('keeps from the owner only the narrow views meant for other roles', () => {
    expect(PERMISSIONS.filter((permission) => !hasPermission('OWNER', permission))).toEqual([
      'project.view_assigned',
      'delivery.view_own',
    ]);
  });

  it.each([
    ['VIEWER', 'shop.sales', false],
    ['VIEWER', 'staff.view', true],
    ['CASHIER', 'delivery.view_own', true],
    ['CASHIER', 'shop.sales', false],
    ['ACCOUNTANT', 'accounts.journal', true],
    ['PARTNER', 'accounts.journal', false],
    [null, 'staff.view', false],
    [undefined, 'staff.view', false],
    ['', 'staff.view', false],
    ['owner', 'staff.view', false],
    ['ADMIN', 'staff.view', false],
  ] as const)('role %s and %s: %s', (role, permission, held) => {
    expect(hasPermission(role, permission)).toBe(held);
  });

  it.each<[OrgRole | null, boolean, boolean]>([
    ['OWNER', true, true],
    ['PARTNER', true, false],
    ['ACCOUNTANT', true, false],
    ['VIEWER', true, false],
    ['CASHIER', false, false],
    [null, false, false],
  ])('%s: projects in the navigation %s, manages the organisation %s', (role, projects, manage) => {
    expect(canAccessProjectsNav(role)).toBe(projects);
    expect(canManageOrg(role)).toBe(manage);
  });

  it('lists every role', () => {
    expect(Object.keys(ROLE_PERMISSIONS).sort()).toEqual([...ORG_ROLES].sort());
  });
});
