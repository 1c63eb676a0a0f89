import { describe, expect, it } from 'vitest';
import { legacyKey } from './legacyKey';
import { queryKeys } from './queryKeys';

function allKeyBuilders(tree: object, path: string[] = []): [string, (...args: unknown[]) => unknown][] {
  return Object.entries(tree).flatMap(([name, value]) =>
    typeof value === 'function'
      ? [[[...path, name].join('.'), value as (...args: unknown[]) => unknown]]
      : allKeyBuilders(value as object, [...path, name]),
  );
}

describe('queryKeys', () => {
  it.each(allKeyBuilders(queryKeys))('%s begins with the organisation', (_name, build) => {
    const key = build('org-1', 'x', 'y', 'z') as unknown[];
    expect(key.slice(0, 2)).toEqual(['org', 'org-1']);
  });

  it.each<[string, readonly unknown[], unknown[]]>([
    ['sales without a filter', queryKeys.modules.shop.sales('o'), ['org', 'o', 'shop', 'sales', 'default']],
    ['held bills with a filter', queryKeys.modules.shop.heldBills('o', { branch: 'b1' }), ['org', 'o', 'shop', 'held-bills', { branch: 'b1' }]],
    ['inventory analytics', queryKeys.modules.shop.inventoryAnalytics('o'), ['org', 'o', 'shop', 'inventory', 'analytics', 30, 'default']],
    ['customer registry', queryKeys.modules.shop.customerRegistry('o'), ['org', 'o', 'shop', 'customer-registry', '', 'default']],
    ['picker variants', queryKeys.modules.shop.pickerVariants('o', undefined, 'p1'), ['org', 'o', 'shop', 'picker', 'variants', 'default', 'p1']],
    ['staff list', queryKeys.staff.list('o'), ['org', 'o', 'staff', 'list', 'all']],
    ['attendance range', queryKeys.staff.attendanceRange('o', '2025-04-01', '2025-04-30'), ['org', 'o', 'staff', 'attendance-range', '2025-04-01', '2025-04-30', 'all']],
    ['regularity', queryKeys.staff.regularity('o', '2025-04'), ['org', 'o', 'staff', 'attendance', 'regularity', '2025-04']],
    ['vendor ledger', queryKeys.projectVendorLedger('o', 'p1', 'v1'), ['org', 'o', 'project', 'p1', 'vendor', 'v1']],
    ['service appointment', queryKeys.modules.service.appointments('o', 'a1'), ['org', 'o', 'service', 'appointments', 'a1']],
    ['bank lines', queryKeys.modules.books.bankLines('o', 'acc1'), ['org', 'o', 'books', 'bank-lines', 'acc1']],
  ])('%s', (_name, key, expected) => {
    expect(key).toEqual(expected);
  });
});

describe('legacyKey', () => {
  it.each<[string, unknown[]]>([
    ['dashboard', ['org', 'o', 'dashboard']],
    ['projects', ['org', 'o', 'projects']],
    ['projects:merge-list', ['org', 'o', 'projects', 'merge-list']],
    ['project:p1:summary', ['org', 'o', 'project', 'p1', 'summary']],
    ['project:p1:partners-meta', ['org', 'o', 'project', 'p1', 'partners-meta']],
    ['project:p1:vendor:v9', ['org', 'o', 'project', 'p1', 'vendor', 'v9']],
    ['members:list', ['org', 'o', 'members']],
    ['notifications', ['org', 'o', 'notifications']],
    ['members', ['org', 'o', 'legacy', 'members']],
    ['project:p1:constructor', ['org', 'o', 'legacy', 'project:p1:constructor']],
    ['shop:sales', ['org', 'o', 'legacy', 'shop:sales']],
  ])('%s', (key, expected) => {
    expect(legacyKey('o', key)).toEqual(expected);
  });
});
