import { describe, expect, it } from 'vitest';
import { activeNavHref, isNavHrefActive } from './navActive';

describe('isNavHrefActive', () => {
  it.each([
    ['/projects', '/projects/abc', true],
    ['/projects', '/work-orders/new', true],
    ['/projects', '/projectsx', false],
    ['/settings/profile', '/settings/members', true],
    ['/settings/profile', '/settings', true],
    ['/settings/members', '/settings/members/invite', true],
    ['/settings/members', '/settings/profile', false],
    ['/dashboard', '/dashboard', true],
    ['/dashboard', '/', true],
    ['/dashboard', '/dashboard/x', false],
    ['/cashier', '/cashier', true],
    ['/cashier', '/cashier/x', false],
    ['/books', '/books/ledgers/cash', true],
    ['/shop/b/_/invoices', '/shop/b/main/invoices/new', true],
    ['/shop/b/_/invoices', '/shop/b/station/invoices', true],
    ['/shop/b/_/invoices', '/shop/b/main/inventory', false],
    ['/shop/b/_/inventory', '/staff', false],
    ['/staff', '/staff/me', true],
    ['/notifications', '/notifications/', true],
    ['/notifications', '/notificationsx', false],
    ['/shortcuts', '/shortcuts?x=1', true],
  ])('%s for %s: %s', (href, path, active) => {
    expect(isNavHrefActive(path, href)).toBe(active);
  });
});

describe('activeNavHref', () => {
  const entry = (href: string) => ({ href, label: href, key: href });

  it.each([
    [['/staff', '/staff/me'], '/staff/me', '/staff/me'],
    [['/staff', '/staff/me'], '/staff/payroll', '/staff'],
    [['/shop/b/_/invoices', '/shop/b/_/invoices/retail'], '/shop/b/main/invoices/retail/new', '/shop/b/_/invoices/retail'],
    [['/shop/b/_/invoices', '/shop/b/_/invoices/retail'], '/shop/b/main/invoices/abc', '/shop/b/_/invoices'],
    [['/dashboard', '/projects'], '/work-orders/7', '/projects'],
    [['/dashboard', '/projects'], '/vendors', null],
  ])('among %j on %s: %s', (hrefs, path, expected) => {
    expect(activeNavHref(hrefs.map(entry), path)).toBe(expected);
  });
});
