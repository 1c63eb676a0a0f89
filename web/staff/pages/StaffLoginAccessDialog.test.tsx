import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '@/foundation';
import { ToastProvider } from '@/foundation/ui';
import { loginAccessScopeText, StaffLoginAccessDialog } from './StaffLoginAccessDialog';

const calls: { method: string; path: string; body?: unknown }[] = [];
let rolesAnswer: () => unknown;
let failPatch = false;
// Every organisation type shows at least the attendance switches today; a type whose rules give
// none is stood in for by emptying the rule's answer.
const rules = vi.hoisted(() => ({ noFlags: false }));

vi.mock('../access/staffAccess', async (original) => {
  const real = await original<typeof import('../access/staffAccess')>();
  return { ...real, staffAccessFlagsShown: (scope: Parameters<typeof real.staffAccessFlagsShown>[0]) => (rules.noFlags ? [] : real.staffAccessFlagsShown(scope)) };
});

vi.mock('@/foundation/api/apiFetch', () => ({
  apiFetch: async (path: string, init: { method?: string; body?: string } = {}) => {
    const method = init.method ?? 'GET';
    const body = init.body ? JSON.parse(init.body) : undefined;
    calls.push({ method, path, body });
    if (path === '/api/v1/staff/login-access-roles' && method === 'GET') return rolesAnswer();
    if (path === '/api/v1/staff/login-access-roles' && method === 'PATCH') {
      if (failPatch) throw new Error('Only the owner may change role access');
      return body;
    }
    if (path === '/api/v1/organizations' && method === 'PATCH') return { settings: body.settings };
    throw new Error(`unexpected ${method} ${path}`);
  },
}));

function mount(onClose = vi.fn()) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <ToastProvider>
        <StaffLoginAccessDialog onClose={onClose} />
      </ToastProvider>
    </QueryClientProvider>,
  );
  return onClose;
}

beforeEach(() => {
  calls.length = 0;
  failPatch = false;
  rules.noFlags = false;
  rolesAnswer = () => ({ roles: { CASHIER: { canBill: true, canMarkAttendance: true }, MANAGER: { canViewAllSales: true } } });
  useAuthStore.setState({
    activeOrganizationId: 'org-1',
    role: 'OWNER',
    activeBusinessType: 'SHOPKEEPER',
    activeShopSector: 'GROCERY',
    enabledModules: { shop_sales: true, staff: true },
    activeOrgSettings: { shop: { shopName: 'Sharma Stores' } },
  });
});
afterEach(() => useAuthStore.setState({ activeOrganizationId: null, role: null, enabledModules: {}, activeOrgSettings: null }));

describe('login access by role', () => {
  it('names the setup it shows', () => {
    expect(loginAccessScopeText('SHOPKEEPER', 'GROCERY')).toBe('Showing roles and permissions for your Retail Store Management · Grocery / Kirana setup.');
    expect(loginAccessScopeText('CONTRACTOR', 'GROCERY')).toBe('Showing roles and permissions for your Contractor setup.');
  });

  it('edits one designation and saves the whole map, then keeps it in the shop settings', async () => {
    const onClose = mount();
    await screen.findByRole('option', { name: 'Manager' });
    fireEvent.click(screen.getByRole('option', { name: 'Cashier' }));
    const others = screen.getByRole('switch', { name: "Mark others' attendance" }) as HTMLInputElement;
    expect(others.checked).toBe(false);
    expect((screen.getByRole('switch', { name: 'Can bill / cashier' }) as HTMLInputElement).checked).toBe(true);
    fireEvent.click(others);
    fireEvent.click(screen.getByRole('button', { name: 'Save role access' }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const sent = calls.find((c) => c.method === 'PATCH' && c.path === '/api/v1/staff/login-access-roles')?.body as { roles: Record<string, Record<string, boolean>> };
    expect(sent.roles.CASHIER?.canMarkOthersAttendance).toBe(true);
    expect(sent.roles.CASHIER?.canBill).toBe(true);
    // Designations the owner did not touch go too, as they were.
    expect(sent.roles.MANAGER?.canViewAllSales).toBe(true);
    expect(Object.keys(sent.roles)).toContain('SALES_STAFF');
    const org = calls.find((c) => c.path === '/api/v1/organizations')?.body as { settings: { shop: Record<string, unknown> } };
    // Only the templates go: the rest of the shop block stays the cloud's.
    expect(Object.keys(org.settings.shop)).toEqual(['staffLoginAccessByRole']);
    expect((org.settings.shop.staffLoginAccessByRole as Record<string, Record<string, boolean>>).CASHIER?.canMarkOthersAttendance).toBe(true);
    const kept = (useAuthStore.getState().activeOrgSettings as { shop: Record<string, unknown> }).shop;
    expect(kept.shopName).toBe('Sharma Stores');
    expect(kept.staffLoginAccessByRole).toEqual(sent.roles);
  });

  it('a refused save says so, keeps the dialog and changes no settings', async () => {
    failPatch = true;
    const onClose = mount();
    await screen.findByRole('option', { name: 'Cashier' });
    fireEvent.click(screen.getByRole('button', { name: 'Save role access' }));
    expect(await screen.findByText('Save failed')).toBeTruthy();
    expect(onClose).not.toHaveBeenCalled();
    expect(calls.some((c) => c.path === '/api/v1/organizations')).toBe(false);
    expect((useAuthStore.getState().activeOrgSettings as { shop: Record<string, unknown> }).shop.staffLoginAccessByRole).toBeUndefined();
  });

  it('an organisation type with no switches says so and offers nothing to change', async () => {
    rules.noFlags = true;
    mount();
    expect(await screen.findByText('No login permissions apply to this organization type.')).toBeTruthy();
    expect(screen.queryAllByRole('switch')).toHaveLength(0);
    expect(screen.queryByRole('option', { name: 'Cashier' })).toBeNull();
  });

  it('a failed load says so', async () => {
    rolesAnswer = () => {
      throw new Error('offline');
    };
    mount();
    expect(await screen.findByText('Could not load login access roles')).toBeTruthy();
  });
});
