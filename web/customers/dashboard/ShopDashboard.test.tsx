import { focusManager, QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '@/foundation';
import { SetupCard } from './SetupCard';
import { ShopDashboard } from './ShopDashboard';

vi.mock('next/navigation', () => ({ useRouter: () => ({ push: vi.fn(), replace: vi.fn() }), usePathname: () => '/dashboard' }));

const calls: { method: string; path: string; body?: unknown }[] = [];
let setupAnswer: () => unknown = () => ({ onboardingCompleteAt: null, requiredComplete: true, items: [{ id: 'p', label: 'Business profile', complete: true }] });

vi.mock('@/foundation/api/apiFetch', () => ({
  apiFetch: async (path: string, init: { method?: string; body?: string } = {}) => {
    const method = init.method ?? 'GET';
    calls.push({ method, path, body: init.body ? JSON.parse(init.body) : undefined });
    if (path.startsWith('/api/v1/shop/dashboard')) return { salesPaise: '0', invoiceCount: 0, recentInvoices: [], salesByStaff: [], outstandingCreditPaise: '125000' };
    // The board's own shape: one row per member, the day told by its session.
    if (path.startsWith('/api/v1/staff/attendance'))
      return [
        { staff: { id: 's1', name: 'Asha' }, attendance: { status: 'PRESENT', checkInAt: '2025-01-01T04:00:00Z' }, sessionStatus: 'OPEN' },
        { staff: { id: 's2', name: 'Ravi' }, attendance: { status: 'PRESENT', checkInAt: '2025-01-01T04:00:00Z', checkOutAt: '2025-01-01T12:00:00Z' }, sessionStatus: 'COMPLETED' },
        { staff: { id: 's3', name: 'Meena' }, attendance: null, sessionStatus: 'ABSENT' },
      ];
    if (path === '/api/v1/organizations/setup-status') return setupAnswer();
    if (path === '/api/v1/organizations' && method === 'PATCH') return { onboardingCompleteAt: '2025-01-01T00:00:00Z' };
    if (path.startsWith('/api/v1/shop/branches')) return { branches: [] };
    throw new Error(`unexpected ${method} ${path}`);
  },
}));

function mount(ui: React.ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(<QueryClientProvider client={client}>{ui}</QueryClientProvider>);
}
const attendanceCalls = () => calls.filter((c) => c.path.startsWith('/api/v1/staff/attendance')).length;
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  vi.useFakeTimers();
  focusManager.setFocused(true);
  calls.length = 0;
  useAuthStore.setState({ activeOrganizationId: 'org-1', role: 'OWNER', timezone: 'Asia/Kolkata', enabledModules: { shop_sales: true, staff: true } });
});
afterEach(() => {
  focusManager.setFocused(undefined);
  vi.useRealTimers();
  useAuthStore.setState({ activeOrganizationId: null, role: null, enabledModules: {} });
});

describe('the presence card and its poll', () => {
  it('with udhaar on shows the money owed and never asks for attendance', async () => {
    useAuthStore.setState({ enabledModules: { shop_sales: true, staff: true, shop_udhaar: true } });
    mount(<ShopDashboard period={{ preset: 'today' }} onPeriod={() => undefined} />);
    await advance(60_000);
    expect(screen.getByText('Money owed to you')).toBeTruthy();
    expect(attendanceCalls()).toBe(0);
  });

  it('with udhaar off and staff on reads the board every 30 s and stops when left', async () => {
    const view = mount(<ShopDashboard period={{ preset: 'today' }} onPeriod={() => undefined} />);
    await advance(10);
    expect(attendanceCalls()).toBe(1);
    expect(screen.getByText('2 / 3')).toBeTruthy();
    expect(screen.getByText('1 not in — tap to see who')).toBeTruthy();
    await advance(30_000);
    expect(attendanceCalls()).toBe(2);
    await advance(30_000);
    expect(attendanceCalls()).toBe(3);
    view.unmount();
    await advance(90_000);
    expect(attendanceCalls()).toBe(3);
  });

  it('shows the empty invoice text', async () => {
    mount(<ShopDashboard period={{ preset: 'today' }} onPeriod={() => undefined} />);
    await advance(10);
    expect(screen.getByText('No invoices in this period.')).toBeTruthy();
  });
});

describe('SetupCard', () => {
  it('"Mark setup complete" sends {onboardingComplete:true} and hides the card', async () => {
    mount(<SetupCard />);
    await advance(10);
    fireEvent.click(screen.getByRole('button', { name: 'Mark setup complete' }));
    await advance(10);
    expect(calls.find((c) => c.method === 'PATCH')?.body).toEqual({ onboardingComplete: true });
    expect(screen.queryByTestId('setup-card')).toBeNull();
  });

  it('stays hidden when the status fails to load', async () => {
    setupAnswer = () => {
      throw new Error('down');
    };
    mount(<SetupCard />);
    await advance(10);
    expect(screen.queryByTestId('setup-card')).toBeNull();
  });
});
