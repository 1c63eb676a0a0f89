import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ActiveOrgModulesProvider } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<object>()), apiFetch }));
// The device's outbox: every payment the page recorded waits there until the test says it arrived.
const waitingUdhaarPayments = vi.hoisted(() => vi.fn());
vi.mock('@/local-first/writes/recordUdhaarPaymentOffline', async (original) => ({ ...(await original<object>()), waitingUdhaarPayments }));
vi.mock('next/navigation', () => ({
  useRouter: () => ({ push: vi.fn(), replace: vi.fn() }),
  usePathname: () => '/shop/b/main/udhaar/credit-1',
  useParams: () => ({ branch: 'main', id: 'credit-1' }),
}));

import { UdhaarLedgerPage } from './UdhaarLedgerPage';

const ledger = {
  credit: { id: 'credit-1', customerName: 'Ramesh Kumar', phone: '9898012345', balancePaise: '125000', totalPurchasesPaise: '125000' },
  entries: [],
  outstandingSales: [],
};
const payments: Array<{ body: Record<string, unknown>; key: string | undefined }> = [];
let cloudReachable = true;

function mount() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <ActiveOrgModulesProvider value={{ businessType: 'SHOPKEEPER', enabledModules: { shop_udhaar: true }, settings: null }}>
        <UdhaarLedgerPage openChat={vi.fn()} />
      </ActiveOrgModulesProvider>
    </QueryClientProvider>,
  );
}

const settle = () => act(async () => { await new Promise((resolve) => setTimeout(resolve, 20)); });

beforeEach(() => {
  payments.length = 0;
  cloudReachable = true;
  waitingUdhaarPayments.mockImplementation(async (_orgId: string, creditId: string) =>
    payments
      .filter((p) => p.body.creditId === creditId)
      .map((p) => ({ clientId: String(p.body.clientId), amountRupees: Number(p.body.amountRupees), createdAt: '2026-12-17T10:00:00.000Z' })));
  useAuthStore.setState({ activeOrganizationId: 'org-1', role: 'OWNER' });
  apiFetch.mockImplementation(async (path: string, init: { method?: string; body?: string; headers?: Record<string, string> } = {}) => {
    if (path === '/api/v1/shop/udhaar/payments' && init.method === 'POST') {
      // Recorded on the device and answered at once, as the shell's local-first write does.
      payments.push({ body: JSON.parse(init.body ?? '{}') as Record<string, unknown>, key: init.headers?.['Idempotency-Key'] });
      return { id: payments.at(-1)!.body.clientId };
    }
    if (!cloudReachable) throw new TypeError('Failed to fetch');
    if (path === '/api/v1/shop/udhaar/credit-1/ledger') return ledger;
    if (path.startsWith('/api/v1/shop/udhaar') || path.includes('payment-reminders')) return [];
    throw new Error(`unexpected ${path}`);
  });
});
afterEach(() => {
  cleanup();
  useAuthStore.setState({ activeOrganizationId: null, role: null });
});

describe('the udhaar ledger page', () => {
  it('records one payment however fast the button is pressed twice', async () => {
    mount();
    await screen.findByText('Ramesh Kumar');
    fireEvent.change(screen.getByLabelText('Amount ₹'), { target: { value: '250.50' } });
    const button = screen.getByRole('button', { name: 'Record payment' });
    // Both presses reach the page before it has drawn itself again.
    act(() => {
      button.click();
      button.click();
    });
    await settle();
    expect(payments).toHaveLength(1);
    expect(payments[0]!.body).toMatchObject({ creditId: 'credit-1', amountRupees: 250.5 });
    expect(payments[0]!.key).toBe(payments[0]!.body.clientId);
  });

  it('keeps the ledger on screen when the cloud is out of reach after a payment recorded on this PC, the payment shown as waiting', async () => {
    mount();
    await screen.findByText('Ramesh Kumar');
    cloudReachable = false;
    fireEvent.change(screen.getByLabelText('Amount ₹'), { target: { value: '250.50' } });
    fireEvent.click(screen.getByRole('button', { name: 'Record payment' }));
    await settle();
    await settle();
    expect(payments).toHaveLength(1);
    expect(screen.queryByText('Could not load ledger')).toBeNull();
    expect(screen.getByText('Ramesh Kumar')).toBeTruthy();
    expect(screen.getByTestId('udhaar-tiles').textContent).toContain('₹1,250');
    expect((screen.getByLabelText('Amount ₹') as HTMLInputElement).value).toBe('');
    const waiting = screen.getAllByTestId('udhaar-waiting');
    expect(waiting.map((row) => row.textContent)).toEqual(['PAYMENTRecorded on this PC · waiting to sync₹250.5']);
    expect(screen.queryByText('No ledger entries yet.')).toBeNull();
  });

  it('shows no waiting line once the cloud has the payment', async () => {
    mount();
    await screen.findByText('No ledger entries yet.');
    expect(screen.queryByTestId('udhaar-waiting')).toBeNull();
  });
});
