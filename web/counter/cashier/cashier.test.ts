// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultStaffAccess, type StaffAccess } from '@/foundation/session';
import {
  cashierNavItems,
  isCashierExperience,
  isCashierRouteAllowed,
  resolveCashierAccess,
  resolveCashierResumePath,
} from './cashierAccess';
import {
  readCashierLastPath,
  readCashierPreviewEnabled,
  subscribeCashierPreview,
  writeCashierLastPath,
  writeCashierPreviewEnabled,
} from './cashierStorage';
import { resolveShopStaffUi } from './useShopStaffUi';
import { checkUnlockCode, sanitizeUnlockCode } from './unlockCode';

function access(flags: Partial<StaffAccess>): StaffAccess {
  return { ...defaultStaffAccess(), ...flags };
}

const ownerPreview = resolveCashierAccess({
  role: 'OWNER',
  businessType: 'SHOPKEEPER',
  previewMode: true,
  isShopkeeper: true,
  linkedStaffAccess: null,
});

afterEach(() => {
  localStorage.clear();
});

describe('cashier route guard', () => {
  it.each([
    ['no billing: new bill', access({ canViewOwnSales: true }), '/shop/invoices/new', false],
    ['no billing: new retail bill', access({ canViewOwnSales: true }), '/shop/b/main/invoices/retail/new', false],
    ['own sales: bill list', access({ canViewOwnSales: true }), '/shop/invoices', true],
    ['own sales: a bill', access({ canViewOwnSales: true }), '/shop/b/main/invoices/abc', true],
    ['own sales: invoice settings', access({ canViewOwnSales: true }), '/shop/invoices/settings', false],
    ['own sales: retail settings', access({ canViewOwnSales: true }), '/shop/b/main/invoices/settings/retail', false],
    ['a look-alike path', access({ canViewOwnSales: true, canBill: true }), '/shop/invoicesX', false],
    ['billing: invoice settings', access({ canBill: true }), '/shop/b/main/invoices/settings', true],
    ['billing: scan', access({ canBill: true }), '/shop/b/main/scan', true],
    ['billing: my sales needs own sales', access({ canBill: true }), '/shop/my-sales', false],
    ['read-only stock: report', access({ canViewInventoryReadOnly: true }), '/shop/inventory/report', true],
    ['read-only stock: label', access({ canViewInventoryReadOnly: true }), '/shop/inventory/label/123', false],
    ['managing stock: label', access({ canManageInventory: true }), '/shop/inventory/label/123', true],
    ['nothing: storage', access({}), '/settings/storage/x', true],
    ['nothing: profile', access({}), '/settings/profile', true],
    ['nothing: cashier home', access({}), '/cashier', true],
    ['nothing: reports', access({}), '/shop/b/main/reports', false],
    ['all sales: reports', access({ canViewAllSales: true }), '/shop/b/main/reports', true],
    ['all attendance without own: my days', access({ canViewAllAttendance: true }), '/staff/me', false],
    ['all attendance: team', access({ canViewAllAttendance: true }), '/staff', true],
    ['own deliveries: the courier desk', access({ canViewOwnDeliveries: true }), '/deliveries', false],
    ['own deliveries: mine', access({ canUpdateDeliveryStatus: true }), '/deliveries/me', true],
    ['nothing: the dashboard', access({}), '/dashboard', false],
  ])('%s', (_name, flags, path, allowed) => {
    expect(isCashierRouteAllowed(path, flags)).toBe(allowed);
  });
});

describe('cashier navigation', () => {
  it("lists the owner's preview in its order", () => {
    const items = cashierNavItems(ownerPreview);
    expect(items.map((item) => item.label)).toEqual([
      'Invoice',
      'Scan',
      'Printers',
      'Returns',
      'My sales',
      'My bills',
      'Inventory',
      'Storage & Sync',
      'Profile',
    ]);
    expect(items.find((item) => item.key === 'cashier_inventory_ro')?.description).toBe('View stock (read-only)');
  });

  it.each([
    [access({ canMarkAttendance: true }), 'My scan', 'Self check-in and check-out only'],
    [access({ canMarkAttendance: true, canMarkOthersAttendance: true }), 'Scan Staff', 'Barcode check-in and check-out for any staff'],
  ])('names the staff scan by who may be marked', (flags, label, description) => {
    expect(cashierNavItems(flags).find((item) => item.key === 'cashier_staff_scan')).toMatchObject({ label, description });
  });
});

describe('who is in cashier mode', () => {
  it.each([
    ['a shop cashier', 'CASHIER', 'SHOPKEEPER', false, true],
    ['a shop accountant', 'ACCOUNTANT', 'SHOPKEEPER', false, true],
    ['the owner', 'OWNER', 'SHOPKEEPER', false, false],
    ["the owner's preview", 'OWNER', 'SHOPKEEPER', true, true],
    ["a partner's preview", 'PARTNER', 'SHOPKEEPER', true, true],
    ['a contractor owner with the preview key left on', 'OWNER', 'CONTRACTOR', true, false],
  ])('%s', (_name, role, businessType, previewMode, expected) => {
    expect(isCashierExperience({ role, businessType, previewMode })).toBe(expected);
  });

  it("gives the owner's preview the counter's rights only", () => {
    expect(ownerPreview).toMatchObject({ canBill: true, canProcessReturns: true, canViewInventoryReadOnly: true, canManageInventory: false });
    expect(ownerPreview.canViewAllSales).toBe(false);
  });

  it('keeps a cashier to the staff record, not the role', () => {
    const cashier = resolveCashierAccess({
      role: 'CASHIER',
      businessType: 'SHOPKEEPER',
      previewMode: true,
      isShopkeeper: false,
      linkedStaffAccess: { canBill: true, canViewAllSales: 'yes' } as unknown as Partial<StaffAccess>,
    });
    expect(cashier).toMatchObject({ canBill: true, canViewAllSales: false, canManageInventory: false });
  });
});

describe('shop interface rights', () => {
  it.each([
    ['owner', 'OWNER', false, false, { hasFullShopAccess: true, canEditInvoiceSettings: true, isStaffLimitedView: false }],
    ["owner's preview", 'OWNER', false, true, { hasFullShopAccess: false, canEditInvoiceSettings: false, canConfigureDirectPrinters: true, isInventoryReadOnly: true }],
    ['billing cashier', 'CASHIER', true, false, { hasFullShopAccess: false, canCreateInvoice: true, canViewCustomers: false, canViewOwnSales: false }],
  ])('%s', (_name, role, real, preview, expected) => {
    const flags = preview ? ownerPreview : access({ canBill: true });
    expect(resolveShopStaffUi({ role, businessType: 'SHOPKEEPER', access: flags, isRealCashier: real, isOwnerPreview: preview })).toMatchObject(expected);
  });
});

describe('cashier storage', () => {
  it('keeps the preview under its key and tells listeners', () => {
    const listener = vi.fn();
    const stop = subscribeCashierPreview(listener);
    writeCashierPreviewEnabled(true);
    expect(localStorage.getItem('ts-cashier-preview')).toBe('1');
    expect(readCashierPreviewEnabled()).toBe(true);
    writeCashierPreviewEnabled(false);
    expect(localStorage.getItem('ts-cashier-preview')).toBeNull();
    expect(listener).toHaveBeenCalledTimes(2);
    stop();
  });

  it('resumes on the last page only while the guard admits it', () => {
    writeCashierLastPath('org-1', 'https://elsewhere.example/x');
    expect(readCashierLastPath('org-1')).toBeNull();
    writeCashierLastPath('org-1', '/shop/b/main/returns');
    expect(localStorage.getItem('ts-cashier-last-path:org-1')).toBe('/shop/b/main/returns');
    expect(resolveCashierResumePath('org-1', access({ canProcessReturns: true }), '/cashier')).toBe('/shop/b/main/returns');
    expect(resolveCashierResumePath('org-1', access({ canBill: true }), '/shop/invoices/new')).toBe('/shop/invoices/new');
    expect(resolveCashierResumePath('org-2', access({ canProcessReturns: true }), '/cashier')).toBe('/cashier');
  });
});

describe('retail unlock code', () => {
  it.each([
    [async () => ({ ok: false }), 'Incorrect unlock code.'],
    [async () => ({ ok: true }), null],
    [async () => Promise.reject(new TypeError('Failed to fetch')), 'Could not verify password. Try again.'],
  ])('answers the check', async (post, expected) => {
    expect(await checkUnlockCode(' ab12 ', post)).toBe(expected);
  });

  it('keeps upper case without spaces, at most 32 characters', () => {
    expect(sanitizeUnlockCode('ab 12\tc')).toBe('AB12C');
    expect(sanitizeUnlockCode('x'.repeat(40))).toHaveLength(32);
  });
});
