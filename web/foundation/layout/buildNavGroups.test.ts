import { describe, expect, it } from 'vitest';
import { resolveEnabledModules } from '../org/moduleRules';
import { buildNavGroups, isNavKeyOn, type NavInput } from './buildNavGroups';
import type { NavGroups } from './navTypes';

function input(over: Partial<NavInput> & { businessType: string }): NavInput {
  const modules = resolveEnabledModules({ businessType: over.businessType, shopSector: over.shopSector ?? null });
  return {
    shopSector: null,
    enabledModules: modules,
    orgSettings: null,
    role: 'OWNER',
    isPlatformAdmin: false,
    cashier: { active: false, navItems: [] },
    retailInvoicesVisible: false,
    canViewOwnAttendance: false,
    staffScan: { visible: false, selfOnly: false },
    booksFixQueueCount: 0,
    ...over,
  };
}

const labels = (groups: NavGroups) => ({
  core: groups.core.map((e) => e.label),
  modules: groups.modules.map((e) => e.label),
  tools: groups.tools.map((e) => e.label),
});

const TOOLS = ['Notifications', 'Shortcuts', 'Settings'];

describe('navigation per business type and role', () => {
  it.each<[string, Partial<NavInput> & { businessType: string }, ReturnType<typeof labels>]>([
    [
      'shop owner with the default modules',
      { businessType: 'SHOPKEEPER' },
      {
        core: ['Dashboard'],
        modules: ['Invoices', 'Offers', 'Returns', 'Customers', 'Reports', 'Purchases', 'Inventory', 'Expenses', 'Books', 'Activity Trail'],
        tools: ['Scan', ...TOOLS],
      },
    ],
    [
      'shop viewer: no sales or stock permissions',
      { businessType: 'SHOPKEEPER', role: 'VIEWER' },
      { core: ['Dashboard'], modules: [], tools: ['Scan', ...TOOLS] },
    ],
    [
      'shop accountant: sales and books, no activity trail',
      { businessType: 'SHOPKEEPER', role: 'ACCOUNTANT' },
      {
        core: ['Dashboard'],
        modules: ['Invoices', 'Offers', 'Returns', 'Customers', 'Reports', 'Purchases', 'Inventory', 'Expenses', 'Books'],
        tools: ['Scan', ...TOOLS],
      },
    ],
    [
      'shop cashier role outside cashier mode sees no module it lacks',
      { businessType: 'SHOPKEEPER', role: 'CASHIER' },
      { core: ['Dashboard'], modules: [], tools: ['Scan', ...TOOLS] },
    ],
    [
      'contractor owner',
      { businessType: 'CONTRACTOR' },
      { core: ['Dashboard', 'Work Orders'], modules: ['BOQ & Measurements', 'Material Issue'], tools: TOOLS },
    ],
    [
      'architect partner: assigned projects, no design stages permission',
      { businessType: 'ARCHITECT', role: 'PARTNER' },
      { core: ['Dashboard', 'Projects'], modules: [], tools: TOOLS },
    ],
    [
      'contractor cashier: no projects, no dashboard',
      { businessType: 'CONTRACTOR', role: 'CASHIER' },
      { core: [], modules: [], tools: TOOLS },
    ],
    [
      'wholesale owner: the wholesale stock in place of the shop inventory, no packing or loading',
      { businessType: 'WHOLESALE' },
      {
        core: ['Dashboard'],
        modules: ['Staff', 'Invoices', 'Books', 'Inventory', 'Party orders', 'Traceability Reports'],
        tools: ['Scan', ...TOOLS],
      },
    ],
    [
      'platform administrator gets the operator console',
      { businessType: 'CONTRACTOR', role: 'ACCOUNTANT', isPlatformAdmin: true },
      { core: ['Dashboard', 'Work Orders'], modules: ['BOQ & Measurements', 'Material Issue'], tools: ['Ops', ...TOOLS] },
    ],
  ])('%s', (_name, over, expected) => {
    expect(labels(buildNavGroups(input(over)))).toEqual(expected);
  });

  it('a viewer of a shop with sales on sees Dashboard but no Invoices', () => {
    const groups = buildNavGroups(input({ businessType: 'SHOPKEEPER', role: 'VIEWER' }));
    expect(groups.core.map((e) => e.key)).toEqual(['dashboard']);
    expect(groups.modules.find((e) => e.key === 'shop_sales')).toBeUndefined();
  });

  it('a contractor owner has projects and no scan', () => {
    const groups = buildNavGroups(input({ businessType: 'CONTRACTOR' }));
    expect(groups.showProjects).toBe(true);
    expect(groups.core.find((e) => e.key === 'projects')?.href).toBe('/projects');
    expect(groups.tools.find((e) => e.key === 'scan')).toBeUndefined();
  });

  it('the wholesale stock takes the shop inventory place when both are on', () => {
    const enabledModules = { ...resolveEnabledModules({ businessType: 'WHOLESALE' }), shop_inventory: true };
    const modules = buildNavGroups(input({ businessType: 'WHOLESALE', enabledModules })).modules;
    expect(modules.map((e) => e.key)).toEqual(['staff', 'shop_sales', 'wholesale_inventory', 'accounts', 'wholesale_orders', 'wholesale_reports']);
    const off = { ...enabledModules, wholesale_inventory: false };
    expect(buildNavGroups(input({ businessType: 'WHOLESALE', enabledModules: off })).modules.map((e) => e.key)).toContain('shop_inventory');
  });

  it('retail invoices follow the invoices when offered', () => {
    const groups = buildNavGroups(input({ businessType: 'SHOPKEEPER', retailInvoicesVisible: true }));
    expect(groups.modules.slice(0, 2).map((e) => e.href)).toEqual(['/shop/invoices', '/shop/invoices/retail']);
  });

  it.each([
    [0, undefined],
    [3, 3],
  ])('books fix-queue count %s gives the badge %s', (count, badge) => {
    for (const businessType of ['SHOPKEEPER', 'WHOLESALE']) {
      const books = buildNavGroups(input({ businessType, booksFixQueueCount: count })).modules.find((e) => e.key === 'accounts');
      expect(books?.badge, businessType).toBe(badge);
    }
  });

  it('sector modules use their own labels after the fixed list, and the CA pack never appears', () => {
    const groups = buildNavGroups(input({ businessType: 'SHOPKEEPER', shopSector: 'PHARMACY' }));
    const keys = groups.modules.map((e) => e.key);
    expect(keys.slice(-2)).toEqual(['grocery_batch_tracking', 'pharmacy']);
    expect(keys).not.toContain('ca_pack');
    expect(groups.modules.find((e) => e.key === 'pharmacy')?.label).toBe('Pharmacy');
  });

  it('customer engagement appears once for any visible programme the role may see', () => {
    const base = resolveEnabledModules({ businessType: 'SHOPKEEPER' });
    const withLoyalty = buildNavGroups(input({ businessType: 'SHOPKEEPER', enabledModules: { ...base, shop_loyalty: true, shop_wallet: true } }));
    expect(withLoyalty.modules.filter((e) => e.key === 'customer_engagement')).toHaveLength(1);
    expect(withLoyalty.modules.some((e) => e.key === 'shop_loyalty')).toBe(false);
    // Switched on by the owner but not yet delivered with the organisation.
    const fromSettings = buildNavGroups(
      input({ businessType: 'SHOPKEEPER', orgSettings: { modules: { shop_gift_cards: true } } }),
    );
    expect(fromSettings.modules.at(-1)?.href).toBe('/engagement');
    const none = buildNavGroups(input({ businessType: 'SHOPKEEPER' }));
    expect(none.modules.some((e) => e.key === 'customer_engagement')).toBe(false);
  });

  it('my attendance joins when the staff module is on and the profile allows it', () => {
    const on = resolveEnabledModules({ businessType: 'SHOPKEEPER', settings: { modules: { staff: true } } });
    expect(
      buildNavGroups(input({ businessType: 'SHOPKEEPER', role: 'CASHIER', enabledModules: on, canViewOwnAttendance: true })).modules.map(
        (e) => e.key,
      ),
    ).toEqual(['staff_me']);
    expect(
      buildNavGroups(input({ businessType: 'SHOPKEEPER', role: 'CASHIER', canViewOwnAttendance: true })).modules,
    ).toEqual([]);
  });

  it.each([
    [{ visible: true, selfOnly: false }, 'Staff attendance'],
    [{ visible: true, selfOnly: true }, 'My scan'],
    [{ visible: false, selfOnly: false }, undefined],
  ])('staff scan tool %j reads %s', (staffScan, label) => {
    const enabledModules = resolveEnabledModules({ businessType: 'WHOLESALE' });
    const groups = buildNavGroups(input({ businessType: 'WHOLESALE', enabledModules, staffScan }));
    expect(groups.tools.find((e) => e.key === 'staff_scan')?.label).toBe(label);
  });

  it('cashier mode shows only the cashier entries', () => {
    const groups = buildNavGroups(
      input({
        businessType: 'SHOPKEEPER',
        isPlatformAdmin: true,
        cashier: { active: true, navItems: [{ href: '/shop/invoices/new', label: 'Invoice', key: 'cashier_bill' }] },
      }),
    );
    expect(groups).toEqual({
      core: [],
      modules: [
        expect.objectContaining({ href: '/cashier', label: 'Cashier home', key: 'cashier_home' }),
        { href: '/shop/invoices/new', label: 'Invoice', key: 'cashier_bill' },
      ],
      tools: [],
      showProjects: false,
    });
  });

  it.each([
    ['shop_returns', { shop_sales: true }, true],
    ['scan', { shop_sales: false }, false],
    ['staff_scan', { staff: '1' }, true],
    ['shop_purchases', { shop_purchases: 0 }, false],
  ])('entry %s counts as on with %j: %s', (key, modules, on) => {
    expect(isNavKeyOn(modules, key)).toBe(on);
  });
});
