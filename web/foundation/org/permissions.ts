/**
 * Member roles and what each may do. The one table below is the only place a grant is written;
 * every role's list is read off it, so a permission can never be held by a role by accident.
 */

export const ORG_ROLES = ['OWNER', 'PARTNER', 'ACCOUNTANT', 'VIEWER', 'CASHIER'] as const;

export type OrgRole = (typeof ORG_ROLES)[number];

export const ORG_ROLE_LABELS: Readonly<Record<OrgRole, string>> = {
  OWNER: 'Owner',
  PARTNER: 'Partner',
  ACCOUNTANT: 'Accountant',
  VIEWER: 'Viewer',
  CASHIER: 'Cashier',
};

// Role letters: O owner, P partner, A accountant, V viewer, C cashier.
const PERMISSION_GRANTS = [
  { holders: 'O', permissions: ['org.manage', 'org.invite', 'project.create'] },
  { holders: 'OA', permissions: ['project.view_all'] },
  { holders: 'PV', permissions: ['project.view_assigned'] },
  { holders: 'OPA', permissions: ['expense.create', 'expense.edit_own', 'payment.create', 'payment.edit_own'] },
  { holders: 'O', permissions: ['expense.delete', 'payment.delete'] },
  { holders: 'OPAV', permissions: ['financial.view'] },
  {
    holders: 'OPA',
    permissions: ['shop.sales', 'shop.inventory.manage', 'shop.purchase.view', 'shop.expense.view', 'shop.profit.view'],
  },
  { holders: 'O', permissions: ['shop.purchase.manage', 'shop.expense.manage', 'shop.activity.view'] },
  { holders: 'OPAC', permissions: ['service.appointments.manage'] },
  { holders: 'OP', permissions: ['service.packages.manage', 'service.contracts.manage'] },
  { holders: 'OPAV', permissions: ['service.commission.view'] },
  { holders: 'OPA', permissions: ['delivery.manage', 'report.export', 'audit.view', 'vendor.manage', 'document.upload'] },
  { holders: 'C', permissions: ['delivery.view_own'] },
  { holders: 'O', permissions: ['settings.manage'] },
  { holders: 'OPAV', permissions: ['staff.view'] },
  {
    holders: 'OA',
    permissions: [
      'staff.manage',
      'attendance.mark',
      'attendance.mark_others',
      'attendance.view_all',
      'attendance.edit',
      'attendance.edit_others',
      'payroll.manage',
    ],
  },
  { holders: 'OPA', permissions: ['accounts.view'] },
  {
    holders: 'OA',
    permissions: [
      'accounts.journal',
      'accounts.gst_export',
      'accounts.einvoice',
      'accounts.reconciliation',
      'accounts.assets',
      'accounts.loans',
      'accounts.tds',
    ],
  },
  { holders: 'O', permissions: ['accounts.period_lock', 'accounts.manage_coa', 'accounts.approve', 'accounts.ca_pack.export'] },
  {
    holders: 'O',
    permissions: ['shop.lots.view', 'shop.lots.manage', 'shop.serials.view', 'shop.serials.manage', 'shop.slow_moving.view'],
  },
  { holders: 'O', permissions: ['restaurant.kot.manage', 'restaurant.order.manage'] },
  {
    holders: 'OP',
    permissions: [
      'wholesale.inventory.manage',
      'wholesale.orders.manage',
      'wholesale.packaging.manage',
      'wholesale.reports.export',
    ],
  },
  { holders: 'OPC', permissions: ['warehouse.ops'] },
  {
    holders: 'OPAVC',
    permissions: [
      'engagement.membership.view',
      'engagement.loyalty.view',
      'engagement.wallet.view',
      'engagement.giftcard.view',
    ],
  },
  {
    holders: 'OPC',
    permissions: [
      'engagement.membership.create',
      'engagement.membership.renew',
      'engagement.loyalty.redeem',
      'engagement.wallet.use',
      'engagement.giftcard.redeem',
    ],
  },
  { holders: 'OPA', permissions: ['engagement.loyalty.adjust', 'engagement.wallet.adjust', 'engagement.giftcard.adjust'] },
  {
    holders: 'OP',
    permissions: [
      'engagement.membership.suspend',
      'engagement.membership.manage',
      'engagement.loyalty.manage',
      'engagement.wallet.topup',
      'engagement.wallet.refund',
      'engagement.wallet.manage',
      'engagement.giftcard.issue',
      'engagement.giftcard.cancel',
      'engagement.giftcard.manage',
    ],
  },
] as const;

export type Permission = (typeof PERMISSION_GRANTS)[number]['permissions'][number];

const ROLE_LETTERS: Readonly<Record<string, OrgRole>> = {
  O: 'OWNER',
  P: 'PARTNER',
  A: 'ACCOUNTANT',
  V: 'VIEWER',
  C: 'CASHIER',
};

function rolesOf(holders: string): OrgRole[] {
  return [...holders].map((letter) => {
    const role = ROLE_LETTERS[letter];
    if (!role) throw new Error(`Unknown role letter "${letter}" in the permission table`);
    return role;
  });
}

/** Every permission name, in table order. */
export const PERMISSIONS: readonly Permission[] = PERMISSION_GRANTS.flatMap((grant) => grant.permissions);

/** Each role's permissions, in table order. */
export const ROLE_PERMISSIONS: Readonly<Record<OrgRole, readonly Permission[]>> = (() => {
  const lists: Record<OrgRole, Permission[]> = { OWNER: [], PARTNER: [], ACCOUNTANT: [], VIEWER: [], CASHIER: [] };
  for (const grant of PERMISSION_GRANTS) {
    for (const role of rolesOf(grant.holders)) lists[role].push(...grant.permissions);
  }
  return lists;
})();

const ROLE_PERMISSION_SETS: ReadonlyMap<string, ReadonlySet<Permission>> = new Map(
  ORG_ROLES.map((role) => [role, new Set(ROLE_PERMISSIONS[role])]),
);

export function isOrgRole(value: unknown): value is OrgRole {
  return typeof value === 'string' && (ORG_ROLES as readonly string[]).includes(value);
}

/** An absent or unrecognised role holds nothing. */
export function hasPermission(role: string | null | undefined, permission: Permission): boolean {
  if (!role) return false;
  return ROLE_PERMISSION_SETS.get(role)?.has(permission) ?? false;
}

/** Whether the projects list belongs in the navigation: all projects, or only the assigned ones. */
export function canAccessProjectsNav(role: string | null | undefined): boolean {
  return hasPermission(role, 'project.view_all') || hasPermission(role, 'project.view_assigned');
}

export function canManageOrg(role: string | null | undefined): boolean {
  return hasPermission(role, 'org.manage');
}
