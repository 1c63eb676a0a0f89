import { describe, expect, it } from 'vitest';
import { holdsShopSales, resolveDashboardEntry, type DashboardEntryInput } from './dashboardEntry';
import { EMPTY_INVOICE_FILTERS, filterSortInvoices, type DashboardInvoice, type InvoiceSort } from './invoiceFilters';
import { dashboardHeaderBranch } from './headerBranch';
import { readSetupStatus, showsSetupCard } from './setupCard';
import { staffCard, type StaffSalesRow } from './staffRows';

const off = { active: false, resumePath: () => '/cashier' };

function entry(over: Partial<DashboardEntryInput>) {
  return resolveDashboardEntry({ cashierMode: off, role: 'OWNER', businessType: 'SHOPKEEPER', canSell: true, canViewOwnAttendance: false, branchKey: 'main', ...over });
}

describe('resolveDashboardEntry', () => {
  it.each<[string, Partial<DashboardEntryInput>, unknown]>([
    ['cashier mode', { cashierMode: { active: true, resumePath: () => '/shop/b/_/invoices/new?mode=counter' } }, { kind: 'redirect', to: '/shop/b/_/invoices/new?mode=counter' }],
    ['a cashier without projects', { role: 'CASHIER', canSell: holdsShopSales('CASHIER', false) }, { kind: 'redirect', to: '/shop/b/_/invoices/new' }],
    ['a cashier role that may not bill, with own attendance', { role: 'CASHIER', canSell: false, canViewOwnAttendance: true }, { kind: 'redirect', to: '/staff/me' }],
    ['a wholesale owner', { businessType: 'WHOLESALE' }, { kind: 'wholesale' }],
    ['a shopkeeper', {}, { kind: 'shop' }],
    ['a service shop', { businessType: 'SERVICE' }, { kind: 'shop' }],
    ['a contractor', { businessType: 'CONTRACTOR' }, { kind: 'projects' }],
    ['an architect', { businessType: 'ARCHITECT', role: 'ACCOUNTANT' }, { kind: 'projects' }],
  ])('%s', (_name, over, expected) => {
    expect(entry(over)).toEqual(expected);
  });
});

function bill(id: string, over: Partial<DashboardInvoice> = {}): DashboardInvoice {
  return {
    id,
    billNumber: `INV-${id}`,
    customerName: null,
    customerPhone: null,
    createdAt: `2025-01-01T10:0${id}:00Z`,
    paymentMethod: 'CASH',
    totalPaise: '100',
    staff: null,
    salesBoyName: null,
    ...over,
  };
}

const BILLS = [
  bill('1', { totalPaise: '1000', customerName: 'Anita Rao', customerPhone: '9876500001' }),
  bill('2', { totalPaise: '900', paymentMethod: 'UPI' }),
  bill('3', { totalPaise: '25000', paymentMethod: 'CARD', customerName: 'Upinder' }),
  bill('4', { totalPaise: '5' }),
];
const ids = (list: DashboardInvoice[]) => list.map((b) => b.id);

describe('filterSortInvoices', () => {
  it.each<[string, Partial<typeof EMPTY_INVOICE_FILTERS>, string[]]>([
    ['no filter, newest first', {}, ['4', '3', '2', '1']],
    ['"upi" keeps the UPI walk-in bill and a name containing it', { search: ' upi ' }, ['3', '2']],
    ['a phone number', { search: '98765' }, ['1']],
    ['a bill number', { search: 'inv-4' }, ['4']],
    ['"cash" matches "CASH"', { payment: 'cash' }, ['4', '1']],
    ['payment and search together', { payment: 'CASH', search: 'anita' }, ['1']],
    ['oldest first', { sort: 'oldest' }, ['1', '2', '3', '4']],
    ['amount high to low, as numbers', { sort: 'amount-high' }, ['3', '1', '2', '4']],
    ['amount low to high: "900" before "1000"', { sort: 'amount-low' }, ['4', '2', '1', '3']],
    ['nothing matches', { search: 'zzz' }, []],
  ])('%s', (_name, over, expected) => {
    expect(ids(filterSortInvoices(BILLS, { ...EMPTY_INVOICE_FILTERS, ...over }))).toEqual(expected);
  });

  it('leaves the input list as it was', () => {
    const copy = [...BILLS];
    filterSortInvoices(BILLS, { ...EMPTY_INVOICE_FILTERS, sort: 'amount-low' as InvoiceSort });
    expect(BILLS).toEqual(copy);
  });
});

function person(n: number, over: Partial<StaffSalesRow> = {}): StaffSalesRow {
  return { staffId: `s${n}`, name: `Staff ${n}`, salesPaise: '100', invoiceCount: 1, targetRupees: 0, progressPercent: 0, ...over };
}

describe('staffCard', () => {
  it('lists six of eight and counts the rest', () => {
    const card = staffCard(Array.from({ length: 8 }, (_, i) => person(i)), 'today');
    expect(card.rows).toHaveLength(6);
    expect(card.moreText).toBe('+2 more — tap to open full list');
    expect(staffCard([person(1)], 'today').moreText).toBeNull();
  });

  it.each<[string, StaffSalesRow, 'month' | 'today', unknown]>([
    ['a target in the month', person(1, { targetRupees: 50000, progressPercent: 42.4 }), 'month', { percent: 42, reached: false }],
    ['a reached target is green', person(1, { targetRupees: 100, progressPercent: 130 }), 'month', { percent: 130, reached: true }],
    ['exactly 100 %', person(1, { targetRupees: 100, progressPercent: 100 }), 'month', { percent: 100, reached: true }],
    ['no target', person(1, { targetRupees: 0, progressPercent: 0 }), 'month', null],
    ['a target outside the month', person(1, { targetRupees: 50000, progressPercent: 42 }), 'today', null],
  ])('%s', (_name, row, period, target) => {
    expect(staffCard([row], period).rows[0]?.target).toEqual(target);
  });
});

describe('setup card', () => {
  it.each<[string, unknown, boolean, boolean]>([
    ['not yet complete', { onboardingCompleteAt: null, requiredComplete: false, items: [] }, false, true],
    ['marked complete', { onboardingCompleteAt: '2025-01-01T00:00:00Z', items: [] }, false, false],
    ['the status failed to load', undefined, true, false],
    ['not loaded yet', undefined, false, false],
  ])('%s', (_name, answer, failed, shown) => {
    expect(showsSetupCard(answer === undefined ? null : readSetupStatus(answer), failed)).toBe(shown);
  });

  it('reads items tolerantly', () => {
    expect(readSetupStatus({ items: [{ id: 'p', label: 'Profile', complete: true, href: '/settings' }, { label: 'bad' }] })?.items).toEqual([
      { id: 'p', label: 'Profile', complete: true, optional: false, href: '/settings' },
    ]);
  });
});

describe('the branch the header names', () => {
  const branch = (id: string, name: string) => ({ id, code: id, name, isDefault: id === 'b1' });
  const config = (branches: ReturnType<typeof branch>[]) =>
    ({ branches, lockedBranchId: null, canViewAllBranches: true, settings: {} }) as unknown as Parameters<typeof dashboardHeaderBranch>[0];
  const two = config([branch('b1', 'Main Bazaar'), branch('b2', 'Station Road')]);
  it.each([
    ['all branches chosen', two, 'all', 'All branches'],
    ['none chosen in a shop of two', two, null, 'All branches'],
    ['one chosen', two, 'b2', 'Station Road'],
    ['the only branch, active', config([branch('b1', 'Main Bazaar')]), 'b1', 'Main Bazaar'],
    ['the only branch, none chosen', config([branch('b1', 'Main Bazaar')]), null, null],
    ['no branches', config([]), 'all', null],
    ['not loaded yet', undefined, 'all', null],
  ] as const)('%s → %s', (_, cfg, active, expected) => {
    expect(dashboardHeaderBranch(cfg, active)).toBe(expected);
  });
});
