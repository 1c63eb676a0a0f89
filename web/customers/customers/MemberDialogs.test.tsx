import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '@/foundation/session';

const apiFetch = vi.hoisted(() => vi.fn());
const push = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<object>()), apiFetch }));
vi.mock('next/navigation', () => ({ useRouter: () => ({ push, replace: vi.fn() }), usePathname: () => '/shop/b/main/customers/members', useParams: () => ({ branch: 'main' }) }));

import { SellDialog } from './MembersPage';
import { ExtendDialog } from './ProfileDialogs';

const program = { enabled: true, yearlyEnabled: true, yearlyFeePaise: '49900' };
const staff = [
  { id: 'st-1', name: 'Asha', roleTitle: 'Cashier' },
  { id: 'st-2', name: 'Vikram', roleTitle: null },
];
const ravi = { id: 'cust-ravi', name: 'Ravi Kumar', phone: '9876543210', gstin: null, _count: { sales: 3 } };
const sent: unknown[] = [];

function mount(ui: ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(<QueryClientProvider client={client}>{ui}</QueryClientProvider>);
}

async function settle(ms = 400) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  sent.length = 0;
  useAuthStore.setState({ activeOrganizationId: 'org-1', role: 'OWNER' });
  apiFetch.mockImplementation(async (path: string, init: { method?: string; body?: string } = {}) => {
    const url = new URL(path, 'https://x');
    if (url.pathname === '/api/v1/shop/billing-staff') return staff;
    if (url.pathname === '/api/v1/shop/customers/lookup') return url.searchParams.get('phone') === ravi.phone ? ravi : null;
    if (url.pathname === '/api/v1/shop/customers') {
      const q = (url.searchParams.get('q') ?? '').toLowerCase();
      return { items: [ravi].filter((c) => c.name.toLowerCase().includes(q)), nextCursor: null };
    }
    if (url.pathname === '/api/v1/shop/engagement/membership/sell' && init.method === 'POST') {
      sent.push(JSON.parse(init.body ?? '{}'));
      return { sale: { id: 'sale-1' } };
    }
    throw new Error(`unexpected ${path}`);
  });
});
afterEach(() => {
  vi.useRealTimers();
  push.mockReset();
  useAuthStore.setState({ activeOrganizationId: null, role: null });
});

function chooseStaff(label: string) {
  const select = screen.getByLabelText('Sales staff (optional)') as HTMLSelectElement;
  expect([...select.options].map((o) => o.text)).toEqual(['No staff — skip commission link', 'Asha — Cashier', 'Vikram']);
  fireEvent.change(select, { target: { value: staff.find((s) => label.startsWith(s.name))?.id ?? '' } });
}

describe('selling a membership', () => {
  it('credits the chosen sales staff, by the counter’s staff list, to a new customer typed by name and mobile', async () => {
    mount(<SellDialog program={program} onClose={() => undefined} />);
    await settle();
    fireEvent.change(screen.getByLabelText('Phone'), { target: { value: '98111 22233' } });
    fireEvent.change(screen.getByLabelText('Customer'), { target: { value: 'Farah Khan' } });
    chooseStaff('Vikram');
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Create bill & enroll' }));
    await settle();
    expect(sent).toEqual([
      expect.objectContaining({ customerName: 'Farah Khan', customerPhone: '9811122233', type: 'YEARLY', feeRupees: 499, staffId: 'st-2', salesBoyName: 'Vikram' }),
    ]);
    expect(sent[0]).not.toHaveProperty('customerId');
    expect(push).toHaveBeenCalledWith(expect.stringMatching(/\/invoices\/sale-1$/));
  });

  it('suggests saved customers while the name is typed; picking one sells to it, without staff when none is chosen', async () => {
    mount(<SellDialog program={program} onClose={() => undefined} />);
    fireEvent.change(screen.getByLabelText('Customer'), { target: { value: 'Rav' } });
    await settle();
    fireEvent.click(await screen.findByRole('button', { name: /Ravi Kumar · 9876543210/ }));
    await settle();
    expect(screen.getByTestId('linked-customer').textContent).toContain('Ravi Kumar');
    fireEvent.click(screen.getByRole('button', { name: 'Create bill & enroll' }));
    await settle();
    expect(sent).toEqual([expect.objectContaining({ customerId: 'cust-ravi', customerName: 'Ravi Kumar', customerPhone: '9876543210', staffId: null, salesBoyName: null })]);
  });
});

it('extending a membership credits the sales staff chosen, none when left alone', async () => {
  const membership = { membershipId: 'm-1', type: 'YEARLY' };
  const view = mount(<ExtendDialog customerId="cust-ravi" membership={membership} program={program} onClose={() => undefined} />);
  await settle();
  chooseStaff('Asha');
  fireEvent.click(screen.getByRole('button', { name: 'Bill & extend' }));
  await settle();
  view.unmount();
  mount(<ExtendDialog customerId="cust-ravi" membership={membership} program={program} onClose={() => undefined} />);
  await settle();
  fireEvent.click(screen.getByRole('button', { name: 'Bill & extend' }));
  await settle();
  expect(sent).toEqual([
    expect.objectContaining({ action: 'renew', membershipId: 'm-1', extendDays: 365, staffId: 'st-1', salesBoyName: 'Asha' }),
    expect.objectContaining({ action: 'renew', membershipId: 'm-1', staffId: null, salesBoyName: null }),
  ]);
});
