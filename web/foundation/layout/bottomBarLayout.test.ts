import { describe, expect, it } from 'vitest';
import { resolveEnabledModules } from '../org/moduleRules';
import { bottomBarLayout, type BottomBarInput } from './bottomBarLayout';
import { buildNavGroups, type NavInput } from './buildNavGroups';

function groupsFor(over: Partial<NavInput> & { businessType: string }) {
  return buildNavGroups({
    shopSector: null,
    enabledModules: resolveEnabledModules({ businessType: over.businessType }),
    orgSettings: null,
    role: 'OWNER',
    isPlatformAdmin: false,
    cashier: { active: false, navItems: [] },
    retailInvoicesVisible: false,
    canViewOwnAttendance: false,
    staffScan: { visible: false, selfOnly: false },
    booksFixQueueCount: 0,
    ...over,
  });
}

function layout(over: Partial<NavInput> & { businessType: string }, extra: Partial<BottomBarInput> = {}) {
  return bottomBarLayout({
    groups: groupsFor(over),
    businessType: over.businessType,
    role: over.role ?? 'OWNER',
    cashierActive: over.cashier?.active ?? false,
    projectId: null,
    ...extra,
  });
}

describe('the bottom bar', () => {
  it('a shop shows Home, Products and Sales, and a More sheet without the back office', () => {
    const bar = layout({ businessType: 'SHOPKEEPER' });
    expect(bar.items.map((i) => i.label)).toEqual(['Home', 'Products', 'Sales']);
    expect(bar.quickAction).toBeNull();
    expect(bar.more?.title).toBe('More');
    expect(bar.more?.description).toBe('Customers, stock alerts, and account');
    expect(bar.more?.actions.map((a) => a.label)).toEqual(['New bill', 'Scan']);
    const inSheet = bar.more!.groups.flatMap((g) => g.entries.map((e) => e.key));
    expect(inSheet).toEqual(['shop_returns', 'shop_customers', 'shop_expenses', 'scan', 'notifications', 'settings']);
  });

  it('a contractor has its projects, the work item action and All features', () => {
    const bar = layout({ businessType: 'CONTRACTOR' });
    expect(bar.items.map((i) => i.key)).toEqual(['projects', 'notifications']);
    expect(bar.quickAction).toEqual({ label: 'Work Order', href: '/work-orders/new' });
    expect(bar.more?.title).toBe('All features');
    expect(bar.more?.groups.map((g) => g.heading)).toEqual(['Modules', 'Tools & settings']);
  });

  it('on a project page the action records an expense for it', () => {
    const bar = layout({ businessType: 'ARCHITECT' }, { projectId: 'p 1' });
    expect(bar.quickAction).toEqual({ label: 'Expense', href: '/expenses/new?projectId=p%201' });
  });

  it('cashier mode uses the cashier keys and the bill action', () => {
    const navItems = [
      { href: '/shop/b/_/invoices/new', label: 'Invoice', key: 'cashier_bill' },
      { href: '/shop/b/_/scan', label: 'Scan', key: 'cashier_scan' },
      { href: '/shop/b/_/returns', label: 'Returns', key: 'cashier_returns' },
      { href: '/shop/b/_/invoices', label: 'My bills', key: 'cashier_my_bills' },
      { href: '/settings/profile', label: 'Profile', key: 'cashier_profile' },
    ];
    const bar = layout({ businessType: 'SHOPKEEPER', role: 'CASHIER', cashier: { active: true, navItems } });
    expect(bar.items.map((i) => i.label)).toEqual(['Home', 'Invoice', 'Scan', 'Bills']);
    expect(bar.quickAction).toEqual({ label: 'Bill', href: '/shop/invoices/new' });
    expect(bar.more?.groups.flatMap((g) => g.entries.map((e) => e.key))).toEqual(['cashier_returns', 'cashier_profile']);
  });

  it('a wholesale owner gets the owner keys that exist; without any, the first four entries', () => {
    const owner = layout({ businessType: 'WHOLESALE' });
    expect(owner.items.map((i) => i.key)).toEqual(['dashboard', 'staff']);
    const none = bottomBarLayout({
      groups: { core: [], modules: [], tools: [1, 2, 3, 4, 5].map((n) => ({ href: `/t${n}`, label: `T${n}`, key: `t${n}` })), showProjects: false },
      businessType: 'WHOLESALE',
      role: 'VIEWER',
      cashierActive: false,
      projectId: null,
    });
    expect(none.items.map((i) => i.key)).toEqual(['t1', 't2', 't3', 't4']);
    expect(none.more?.groups[0]?.entries.map((e) => e.key)).toEqual(['t5']);
  });
});
