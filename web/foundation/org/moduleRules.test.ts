import { describe, expect, it } from 'vitest';
import {
  enabledNavModules,
  isEngagementModuleVisible,
  isModuleEnabled,
  mergeModuleTogglesWithTradeDefaults,
  modulesForBusinessType,
  resolveEnabledModules,
  serializeModuleTogglesForApi,
  type ResolveEnabledModulesOptions,
} from './moduleRules';

function onKeys(options: ResolveEnabledModulesOptions): string[] {
  const resolved = resolveEnabledModules(options);
  return Object.entries(resolved)
    .filter(([, on]) => on)
    .map(([key]) => key)
    .sort();
}

const SHOP_DEFAULTS = ['accounts', 'ca_pack', 'shop_activity', 'shop_expenses', 'shop_inventory', 'shop_purchases', 'shop_sales'];

describe('modulesForBusinessType', () => {
  it.each([
    [
      'SHOPKEEPER',
      'PHARMACY',
      ['staff', 'shop_sales', 'shop_inventory', 'shop_udhaar', 'shop_purchases', 'shop_expenses', 'shop_activity',
        'deliveries', 'grocery_batch_tracking', 'pharmacy', 'ca_pack', 'accounts', 'shop_membership', 'shop_loyalty',
        'shop_wallet', 'shop_gift_cards'],
    ],
    [
      'SHOPKEEPER',
      'RESTAURANT',
      ['staff', 'shop_sales', 'shop_inventory', 'shop_udhaar', 'shop_purchases', 'shop_expenses', 'shop_activity',
        'deliveries', 'restaurant_tables', 'restaurant_kitchen', 'restaurant_recipes', 'ca_pack', 'accounts',
        'shop_membership', 'shop_loyalty', 'shop_wallet', 'shop_gift_cards'],
    ],
    ['CONTRACTOR', null, ['staff', 'ca_pack', 'contractor_boq', 'contractor_material']],
    ['ARCHITECT', null, ['staff', 'ca_pack', 'architect_stages']],
    [
      'WHOLESALE',
      null,
      ['staff', 'shop_sales', 'shop_inventory', 'accounts', 'wholesale_inventory', 'wholesale_orders',
        'wholesale_packaging', 'wholesale_reports', 'warehouse_ops'],
    ],
    ['UNKNOWN', null, []],
    [null, null, []],
  ])('%s in sector %s lists its modules in registry order', (type, sector, keys) => {
    expect(modulesForBusinessType(type, sector).map((definition) => definition.key)).toEqual(keys);
  });

  it('keeps every sector module while the sector is unknown', () => {
    const keys = modulesForBusinessType('SHOPKEEPER').map((definition) => definition.key);
    expect(keys).toEqual(expect.arrayContaining(['restaurant_tables', 'grocery_batch_tracking', 'pharmacy', 'hardware_serials']));
  });

  it('never lists the service modules, even for a service business', () => {
    const keys = modulesForBusinessType('SERVICE', null).map((definition) => definition.key);
    expect(keys.filter((key) => key.startsWith('service_'))).toEqual([]);
    expect(keys).toContain('shop_sales');
  });
});

describe('resolveEnabledModules', () => {
  it.each<[string, ResolveEnabledModulesOptions, string[]]>([
    [
      'a pharmacy shop starts with its trade modules and the books pack with the books',
      { businessType: 'SHOPKEEPER', shopSector: 'PHARMACY', settings: null },
      [...SHOP_DEFAULTS, 'grocery_batch_tracking', 'pharmacy'],
    ],
    [
      'a pharmacy that switched pharmacy off keeps it off',
      { businessType: 'SHOPKEEPER', shopSector: 'PHARMACY', settings: { modules: { pharmacy: false } } },
      [...SHOP_DEFAULTS, 'grocery_batch_tracking'],
    ],
    [
      'a pharmacy whose books are off loses the books pack even when it is switched on',
      { businessType: 'SHOPKEEPER', shopSector: 'PHARMACY', settings: { modules: { accounts: '0', ca_pack: true } } },
      SHOP_DEFAULTS.filter((key) => key !== 'accounts' && key !== 'ca_pack').concat('grocery_batch_tracking', 'pharmacy'),
    ],
    [
      'a restaurant starts with tables, kitchen and recipes',
      { businessType: 'SHOPKEEPER', shopSector: 'RESTAURANT' },
      [...SHOP_DEFAULTS, 'restaurant_kitchen', 'restaurant_recipes', 'restaurant_tables'],
    ],
    [
      'a restaurant takes switches given as texts and numbers',
      {
        businessType: 'SHOPKEEPER',
        shopSector: 'RESTAURANT',
        settings: { modules: { restaurant_recipes: 0, shop_udhaar: '1', deliveries: 'true' } },
      },
      [...SHOP_DEFAULTS, 'deliveries', 'restaurant_kitchen', 'restaurant_tables', 'shop_udhaar'],
    ],
    [
      'a contractor starts with its measurement and material modules only',
      { businessType: 'CONTRACTOR', shopSector: null },
      ['contractor_boq', 'contractor_material'],
    ],
    [
      'a contractor gets staff when switched on, never shop modules or the books pack',
      {
        businessType: 'CONTRACTOR',
        settings: { modules: { staff: true, shop_sales: true, accounts: true, ca_pack: true, pharmacy: true } },
      },
      ['contractor_boq', 'contractor_material', 'staff'],
    ],
    [
      'the older staff switch turns staff on over an explicit off',
      { businessType: 'CONTRACTOR', settings: { modules: { staff: false } }, enableStaffLegacy: true },
      ['contractor_boq', 'contractor_material', 'staff'],
    ],
    [
      'a service business keeps its service modules off',
      {
        businessType: 'SERVICE',
        settings: { modules: { service_appointments: true, service_packages: true, service_commissions: 1 } },
      },
      SHOP_DEFAULTS,
    ],
    [
      'unreadable module settings count as none',
      { businessType: 'SHOPKEEPER', shopSector: 'GROCERY', settings: { modules: 'pharmacy' } },
      [...SHOP_DEFAULTS, 'grocery_batch_tracking'],
    ],
  ])('%s', (_name, options, expected) => {
    expect(onKeys(options)).toEqual([...expected].sort());
  });

  it('answers for every registry row, with modules outside the type off', () => {
    const resolved = resolveEnabledModules({ businessType: 'SHOPKEEPER', shopSector: 'PHARMACY' });
    expect(Object.keys(resolved)).toHaveLength(32);
    expect(resolved.hardware_serials).toBe(false);
    expect(resolved.wholesale_orders).toBe(false);
    expect(resolved.ca_pack).toBe(resolved.accounts);
  });
});

describe('enabledNavModules', () => {
  const enabledModules = { staff: true, shop_sales: true, shop_udhaar: 'true', accounts: true, ca_pack: true, pharmacy: true };

  it.each([
    [undefined, ['staff', 'shop_sales', 'shop_udhaar', 'accounts']],
    ['OWNER', ['staff', 'shop_sales', 'shop_udhaar', 'accounts']],
    ['VIEWER', ['staff', 'shop_udhaar']],
    ['CASHIER', []],
  ])('a grocery shop for role %s', (role, keys) => {
    const modules = enabledNavModules({ businessType: 'SHOPKEEPER', shopSector: 'GROCERY', enabledModules, role });
    expect(modules.map((definition) => definition.key)).toEqual(keys);
  });

  it('lists nothing without a map', () => {
    expect(enabledNavModules({ businessType: 'SHOPKEEPER', enabledModules: null })).toEqual([]);
  });
});

describe('module switches', () => {
  it('reads a switch from the enabled map, and off without a map', () => {
    expect(isModuleEnabled({ staff: '1' }, 'staff')).toBe(true);
    expect(isModuleEnabled({ staff: 'false' }, 'staff')).toBe(false);
    expect(isModuleEnabled(undefined, 'staff')).toBe(false);
  });

  it('shows an engagement programme the owner switched on before the cloud reports it', () => {
    expect(isEngagementModuleVisible({}, { modules: { shop_loyalty: true } }, 'shop_loyalty')).toBe(true);
    expect(isEngagementModuleVisible({ shop_loyalty: true }, null, 'shop_loyalty')).toBe(true);
    expect(isEngagementModuleVisible({ shop_loyalty: false }, { modules: {} }, 'shop_loyalty')).toBe(false);
  });
});

describe('mergeModuleTogglesWithTradeDefaults', () => {
  it('turns on the new trade modules and leaves every other switch as it was', () => {
    const current = { pharmacy: false, staff: false, accounts: false, shop_sales: true, restaurant_tables: true };
    expect(mergeModuleTogglesWithTradeDefaults(current, 'SHOPKEEPER', 'PHARMACY')).toEqual({
      ...current,
      pharmacy: true,
      grocery_batch_tracking: true,
    });
    expect(current.pharmacy).toBe(false);
  });

  it('changes nothing without a sector', () => {
    expect(mergeModuleTogglesWithTradeDefaults({ pharmacy: false }, 'SHOPKEEPER', null)).toEqual({ pharmacy: false });
  });
});

describe('serializeModuleTogglesForApi', () => {
  it.each<[string, Record<string, unknown>, boolean, Record<string, boolean>]>([
    [
      'booleans throughout, the books pack following the books',
      { accounts: '1', ca_pack: false, pharmacy: 0, deliveries: 'true' },
      false,
      { accounts: true, ca_pack: true, pharmacy: false, deliveries: true, staff: false },
    ],
    ['staff from the fallback when absent', { accounts: false, ca_pack: true }, true, { accounts: false, ca_pack: false, staff: true }],
    ['an explicit staff switch over the fallback', { staff: '0' }, true, { staff: false }],
    ['the books pack as given without the books', { ca_pack: 'true' }, false, { ca_pack: true, staff: false }],
  ])('%s', (_name, toggles, staffFallback, expected) => {
    expect(serializeModuleTogglesForApi(toggles, staffFallback)).toEqual(expected);
  });
});
