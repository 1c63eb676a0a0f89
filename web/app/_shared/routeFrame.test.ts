import { describe, expect, it } from 'vitest';
import { showsSignedInFrame } from './routeFrame';
import { APP_ROUTES, FRAMELESS_ROUTES, SIGNED_IN_ROUTES } from './routeTable';

const exported = (route: string) => route.replace(/\[[^\]]+\]/g, '_');

describe('the signed-in frame by address', () => {
  it.each([
    // Real addresses, as a browser shows them.
    ['/dashboard', true],
    ['/shop/b/main/invoices/123e4567-e89b-12d3-a456-426614174000', true],
    ['/shop/b/all/invoices/retail', true],
    ['/shop/purchases/orders/123e4567-e89b-12d3-a456-426614174000', true],
    ['/settings/storage?tab=sync#outbox', true],
    // The built-in pages the shell opens.
    ['/dashboard/', true],
    ['/shop/b/_/counter/index.html', true],
    ['/projects/_/vendors/_/', true],
    // Public, sign-in and onboarding pages, the operator console (a frame of its own), and
    // addresses that are no route.
    ['/', false],
    ['/index.html', false],
    ['/login/', false],
    ['/login/index.html', false],
    ['/invite/k3Jz9_QmW-0aXvB7', false],
    ['/project-invite/_/', false],
    ['/pricing/compare', false],
    ['/onboarding?new=1', false],
    ['/home', false],
    ['/ops/customers/_/', false],
    ['/dashboards', false],
    ['/shop', false],
    ['/settings/storage/extra', false],
  ])('%s → %s', (address, framed) => {
    expect(showsSignedInFrame(address)).toBe(framed);
  });

  it('frames every signed-in route and no frameless one, on its real and its built-in address', () => {
    expect(APP_ROUTES).toHaveLength(FRAMELESS_ROUTES.length + SIGNED_IN_ROUTES.length);
    for (const route of SIGNED_IN_ROUTES) expect(showsSignedInFrame(`${exported(route)}/`), route).toBe(true);
    for (const route of FRAMELESS_ROUTES) expect(showsSignedInFrame(`${exported(route)}/`), route).toBe(false);
  });
});
