import { describe, expect, it } from 'vitest';
import { isBillingPath, isSignInPath } from './updatePaths';

describe('update gate paths', () => {
  it.each([
    ['/login', true],
    ['/login/', true],
    ['/register/invite', true],
    ['/forgot-password', true],
    ['/reset-password/', true],
    ['/verify-email', true],
    ['/auth/google/native/done', true],
    ['/auth', false],
    ['/dashboard', false],
    ['/', false],
  ])('%s is a sign-in path: %s', (path, expected) => {
    expect(isSignInPath(path)).toBe(expected);
  });

  it.each([
    ['/cashier', true],
    ['/cashier/bills', true],
    ['/shop/b/_/invoices/new/', true],
    ['/shop/b/_/invoices/retail/new', true],
    ['/shop/b/main/invoices', true],
    ['/shop/invoices', true],
    ['/shop/b/_/retail-bills', true],
    ['/shop/b/_/returns/retail', true],
    ['/shop/b/_/counter', false],
    ['/shop/b/_/inventory', false],
    ['/dashboard', false],
    ['/invoices', false],
    ['/shopping/retail', false],
  ])('%s is a billing path: %s', (path, expected) => {
    expect(isBillingPath(path)).toBe(expected);
  });
});
