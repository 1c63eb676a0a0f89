import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setActiveOrganizationId, useAuthStore } from '@/foundation';
import { TeamMembersPage } from './TeamMembersPage';
import { partnerProjectsLine, whatsappInviteUrl } from './teamMembersModel';

const calls: { method: string; path: string; body: unknown }[] = [];
let members: unknown[] = [];

vi.mock('@/foundation/api/apiFetch', () => ({
  apiFetch: async (path: string, init: { method?: string; body?: string } = {}) => {
    const method = init.method ?? 'GET';
    calls.push({ method, path, body: init.body ? JSON.parse(init.body) : null });
    if (path === '/api/v1/organizations/org-1/members' && method === 'GET') return members;
    if (path === '/api/v1/organizations/org-1/members/link') return { url: 'https://cloud.example/invite/abc' };
    if (path === '/api/v1/shop/branches') return { branches: [{ id: 'b-1', code: 'main', name: 'Main Bazaar', isDefault: true }, { id: 'b-2', code: 'station', name: 'Station Road' }] };
    if (method === 'PATCH' || method === 'POST') return {};
    throw new Error(`unexpected ${method} ${path}`);
  },
}));

const member = (over: Record<string, unknown>) => ({
  id: 'm',
  userId: 'u',
  user: { name: 'Priya Verma', email: 'priya@example.com' },
  role: 'CASHIER',
  partnerProjectCount: 0,
  partnerProjects: [],
  inventoryBranchScope: 'ALL',
  inventoryBranchId: null,
  canViewAllBranches: false,
  ...over,
});

async function mount(businessType: string) {
  setActiveOrganizationId('org-1');
  useAuthStore.setState({ activeOrganizationId: 'org-1', activeBusinessType: businessType, role: 'OWNER' });
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <TeamMembersPage />
    </QueryClientProvider>,
  );
  await screen.findByRole('heading', { name: 'Members' }, { timeout: 10_000 });
  await act(async () => new Promise((resolve) => setTimeout(resolve, 10)));
}

beforeEach(() => {
  calls.length = 0;
  members = [];
});
afterEach(() => {
  setActiveOrganizationId(null);
  useAuthStore.setState({ activeOrganizationId: null, activeBusinessType: null, role: null });
});

describe('the project line in the business type’s words', () => {
  it.each([
    ['CONTRACTOR', 2, ['A', 'B'], 'Partner on 2 work orders: A, B'],
    ['CONTRACTOR', 0, [], 'Not a partner on any work order'],
    ['ARCHITECT', 1, ['A'], 'Collaborator on 1 project: A'],
    ['ARCHITECT', 1, [''], 'Collaborator on 1 project: —'],
  ])('%s with %i projects', (type, count, names, line) => {
    expect(partnerProjectsLine(type, { partnerProjectCount: count, partnerProjects: names.map((name) => ({ name })) })).toBe(line);
  });

  it('shares the link through WhatsApp with the invitation text encoded', () => {
    expect(whatsappInviteUrl('U')).toBe(`https://wa.me/?text=${encodeURIComponent('Join my organization on Kalvendrix: U')}`);
  });
});

describe('the team page', { timeout: 20_000 }, () => {
  it('refuses an unfinished address before any call, and keeps WhatsApp off until a link exists', async () => {
    await mount('SHOPKEEPER');
    const whatsapp = screen.getByRole('button', { name: 'WhatsApp' });
    expect((whatsapp as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Email'), { target: { value: 'foo@' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send invite' }));
    expect((await screen.findByRole('alert')).getAttribute('data-kind')).toBe('warning');
    expect(calls.filter((c) => c.method === 'POST')).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Get link' }));
    expect(await screen.findByText('https://cloud.example/invite/abc')).toBeTruthy();
    expect(calls.at(-1)).toMatchObject({ method: 'POST', body: { role: 'PARTNER' } });
    expect((whatsapp as HTMLButtonElement).disabled).toBe(false);
  });

  it('holds a member to one branch, and lets an accountant see every branch in reports', async () => {
    members = [member({ userId: 'u-priya' }), member({ userId: 'u-kavita', role: 'ACCOUNTANT', user: { name: 'Kavita Rao', email: 'k@example.com' } })];
    await mount('SHOPKEEPER');
    fireEvent.change(screen.getByLabelText('Inventory: Priya Verma'), { target: { value: 'b-2' } });
    expect(await screen.findByText('Inventory access updated')).toBeTruthy();
    expect(calls.find((c) => c.method === 'PATCH')?.body).toEqual({ userId: 'u-priya', inventoryBranchScope: 'SINGLE', inventoryBranchId: 'b-2' });
    expect(screen.getAllByRole('checkbox')).toHaveLength(1);
    fireEvent.click(screen.getByRole('checkbox', { name: 'Can view all branches in reports' }));
    expect(await screen.findByText('All-branches access updated')).toBeTruthy();
    expect(calls.filter((c) => c.method === 'PATCH').at(-1)?.body).toEqual({ userId: 'u-kavita', canViewAllBranches: true });
  });

  it('shows no branch controls to a contractor', async () => {
    members = [member({ role: 'ACCOUNTANT' })];
    await mount('CONTRACTOR');
    expect(screen.queryByText('Inventory:')).toBeNull();
    expect(screen.queryByRole('checkbox')).toBeNull();
    expect(calls.some((c) => c.path === '/api/v1/shop/branches')).toBe(false);
  });
});
