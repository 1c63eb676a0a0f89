// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useAuthStore } from './authStore';
import { isGenericGreetingName, resolveGreetingFirstName } from './greeting';
import { inviteLandingPath, resolvePostAuthRedirectPath, setCashierRedirectRules } from './postAuthRedirect';
import { safeSameOriginPath } from './safeCallbackPath';
import { freshSessionWorld, leaveSessionWorld } from './session.testkit';
import { defaultStaffAccess, type StaffAccess } from './staffAccess';

beforeEach(() => freshSessionWorld({ inShell: false }));
afterEach(() => leaveSessionWorld());

function signedIn(role: string, businessType: string, extra: { isPlatformAdmin?: boolean; access?: Partial<StaffAccess> } = {}) {
  useAuthStore.setState({
    role,
    activeBusinessType: businessType,
    isPlatformAdmin: extra.isPlatformAdmin ?? false,
    linkedStaffAccess: { ...defaultStaffAccess(), ...extra.access },
    status: 'authenticated',
  });
}

describe('callback paths', () => {
  it.each([
    ['/shop/b/_/counter?x=1', '/shop/b/_/counter?x=1'],
    ['/a/./b/../c', '/a/c'],
    ['//evil.example/x', null],
    ['/\\evil.example', null],
    ['/ok\\..', null],
    ['https://evil.example/', null],
    ['/redirect?to=https://evil.example', null],
    ['/.//evil.example', null],
    ['/x\n//evil', null],
    ['/x\u0000', null],
    ['dashboard', null],
    [' /dashboard', null],
  ])('%j → %j', (input, expected) => {
    expect(safeSameOriginPath(input)).toBe(expected);
  });
});

describe('the first page after signing in', () => {
  it.each([
    ['an owner with no callback', ['OWNER', 'SHOPKEEPER'], undefined, '/dashboard'],
    ['a callback on another site', ['OWNER', 'SHOPKEEPER'], 'https://evil.example/dashboard', '/dashboard'],
    ['a protocol-relative callback', ['OWNER', 'SHOPKEEPER'], '//evil.example', '/dashboard'],
    ['an invitation path with its query dropped', ['VIEWER', 'CONTRACTOR'], '/invite/abc?email=a@b.c', '/invite/abc'],
    ['onboarding for anyone', ['VIEWER', 'SHOPKEEPER'], '/onboarding?new=1', '/onboarding'],
    ['a shop page for a shop owner, in branch form', ['OWNER', 'SHOPKEEPER'], '/shop/inventory?q=rice', '/shop/b/_/inventory'],
    ['a shop page for a contractor', ['OWNER', 'CONTRACTOR'], '/shop/b/main/inventory', '/dashboard'],
    ['invoice settings for a partner', ['PARTNER', 'SHOPKEEPER'], '/shop/b/main/invoices/settings', '/shop/b/main/invoices/settings'],
    ['invoice settings for an accountant', ['ACCOUNTANT', 'CONTRACTOR'], '/shop/invoices/settings', '/dashboard'],
    ['the operator console for a member', ['OWNER', 'CONTRACTOR'], '/ops/users', '/dashboard'],
    ['the wholesale work area', ['OWNER', 'WHOLESALE'], '/wholesale/orders', '/dashboard'],
    ['service pages for a service business', ['OWNER', 'SERVICE'], '/service/appointments', '/service/appointments'],
    ['contractor pages for an architect', ['OWNER', 'ARCHITECT'], '/contractor/boq', '/dashboard'],
    ['projects for a shop', ['OWNER', 'SHOPKEEPER'], '/projects/123', '/dashboard'],
    ['projects for a contractor', ['OWNER', 'CONTRACTOR'], '/projects/123', '/projects/123'],
  ])('%s', (_name, [role, type], callback, expected) => {
    signedIn(role!, type!);
    expect(resolvePostAuthRedirectPath(callback)).toBe(expected);
  });

  it('lets platform administrators open the operator console', () => {
    signedIn('OWNER', 'CONTRACTOR', { isPlatformAdmin: true });
    expect(resolvePostAuthRedirectPath('/ops/users')).toBe('/ops/users');
  });

  it('sends a shop cashier home unless the cashier guard admits the callback', () => {
    signedIn('CASHIER', 'SHOPKEEPER', { access: { canBill: true, canViewOwnSales: true } });
    expect(resolvePostAuthRedirectPath(undefined)).toBe('/shop/b/_/invoices/new');
    expect(resolvePostAuthRedirectPath('/dashboard')).toBe('/shop/b/_/invoices/new');
    setCashierRedirectRules({
      isCashierExperience: () => true,
      cashierHomePath: () => '/cashier',
      isCashierRouteAllowed: (path) => path.startsWith('/shop/b/_/invoices'),
    });
    expect(resolvePostAuthRedirectPath('/shop/b/_/invoices')).toBe('/shop/b/_/invoices');
    expect(resolvePostAuthRedirectPath('/shop/b/_/reports')).toBe('/cashier');
  });

  it.each([
    [{ canBill: true }, '/shop/invoices/new'],
    [{ canViewOwnSales: true }, '/shop/invoices'],
    [{ canProcessReturns: true }, '/shop/returns'],
    [{ canViewOwnAttendance: true }, '/staff/me'],
    [{}, '/cashier'],
  ])('lands shop staff with %j on %s', (access, expected) => {
    expect(inviteLandingPath({ role: 'VIEWER', businessType: 'SHOPKEEPER', staffAccess: access })).toBe(expected);
  });

  it.each([
    ['an owner of a shop', 'OWNER', 'SHOPKEEPER'],
    ['a wholesale cashier', 'CASHIER', 'WHOLESALE'],
    ['a contractor partner', 'PARTNER', 'CONTRACTOR'],
  ])('lands %s on the dashboard', (_name, role, businessType) => {
    expect(inviteLandingPath({ role, businessType, staffAccess: { canBill: true } })).toBe('/dashboard');
  });
});

describe('greeting', () => {
  it.each([
    [{ name: 'Rajesh Sharma' }, 'Rajesh'],
    [{ name: 'Admin', linkedStaffName: 'Priya Verma' }, 'Priya'],
    [{ name: 'Owner', role: 'OWNER', email: 'meena.joshi@example.test' }, 'Meena'],
    [{ name: 'accountant', role: 'ACCOUNTANT', email: 'RAVI99@example.test' }, 'Ravi'],
    [{ name: '', email: 'a1@example.test' }, 'there'],
    [{ name: 'Staff', linkedStaffName: 'cashier', email: 'user@example.test' }, 'there'],
  ])('%j greets %s', (source, expected) => {
    expect(resolveGreetingFirstName(source)).toBe(expected);
  });

  it('counts the role itself as generic', () => {
    expect(isGenericGreetingName('Accountant', 'ACCOUNTANT')).toBe(true);
    expect(isGenericGreetingName('Rajesh', 'OWNER')).toBe(false);
  });
});
