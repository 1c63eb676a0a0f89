import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setActiveBranchId } from '@/foundation/api';
import { ToastProvider } from '@/foundation/ui';

interface Sent {
  path: string;
  method: string;
  headers: Record<string, string>;
  body: Record<string, unknown>;
}

// The cloud behind the page: saves wait until the test lets them answer.
const cloud = vi.hoisted(() => ({
  sent: [] as { path: string; method: string; headers: Record<string, string>; body: Record<string, unknown> }[],
  pending: [] as (() => void)[],
  holds: [] as Record<string, unknown>[],
  customers: {} as Record<string, Record<string, unknown>>,
}));

vi.mock('@/foundation/api', async (original) => ({
  ...(await original<typeof import('@/foundation/api')>()),
  apiFetch: vi.fn(async (path: string, init?: RequestInit) => {
    const method = init?.method ?? 'GET';
    const body = JSON.parse(String(init?.body ?? '{}')) as Record<string, unknown>;
    if (path === '/api/v1/shop/held-bills') {
      if (method === 'POST') {
        const at = new Date().toISOString();
        const stored = { ...body, id: `hold-${cloud.holds.length + 1}`, holdNumber: cloud.holds.length + 1, createdAt: at, expiresAt: at };
        cloud.holds.push(stored);
        return stored;
      }
      if (method === 'PATCH') {
        const at = cloud.holds.findIndex((h) => h.id === body.heldBillId);
        return at < 0 ? null : cloud.holds.splice(at, 1)[0];
      }
      return cloud.holds;
    }
    if (path.startsWith('/api/v1/shop/customers/lookup')) return cloud.customers[new URLSearchParams(path.split('?')[1]).get('phone') ?? ''] ?? null;
    if (method === 'GET') return [];
    cloud.sent.push({ path, method, headers: (init?.headers ?? {}) as Record<string, string>, body });
    await new Promise<void>((resolve) => cloud.pending.push(resolve));
    return { ...body, id: 'sale-1', billNumber: 'SS/25-26/0042' };
  }),
}));

const { NewBillScreen } = await import('./NewBillScreen');

function showNewBill() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <ToastProvider>
        <NewBillScreen invoiceKind="TAX" />
      </ToastProvider>
    </QueryClientProvider>,
  );
  return client;
}

function addManualLine(name: string, rate: string) {
  fireEvent.change(screen.getByLabelText('Item name'), { target: { value: name } });
  fireEvent.change(screen.getByLabelText('Rate'), { target: { value: rate } });
  fireEvent.click(screen.getByRole('button', { name: 'Add' }));
}

async function payCashAndSave() {
  fireEvent.click(screen.getByRole('button', { name: 'Cash' }));
  fireEvent.click(screen.getByRole('switch', { name: 'Quick cash' }));
  fireEvent.change(screen.getByLabelText('Cash received (₹)'), { target: { value: '118' } });
  fireEvent.click(screen.getByRole('button', { name: 'Save' }));
  await waitFor(() => expect(cloud.sent).toHaveLength(1));
  await act(async () => answerSaves());
}

function answerSaves() {
  for (const resolve of cloud.pending.splice(0)) resolve();
}

beforeEach(() => {
  cloud.sent.length = 0;
  cloud.pending.length = 0;
  cloud.holds.length = 0;
  cloud.customers = {};
  window.localStorage.clear();
  setActiveBranchId('branch-main');
});

afterEach(() => setActiveBranchId(null));

describe('paying and saving a new bill', () => {
  it('takes cash, saves once with an idempotency key however often Save is pressed, and starts a fresh bill', async () => {
    showNewBill();
    addManualLine('Soap', '118');
    expect(screen.getAllByTestId('cart-line')).toHaveLength(1);

    fireEvent.click(screen.getByRole('button', { name: 'Cash' }));
    fireEvent.click(screen.getByRole('switch', { name: 'Quick cash' }));
    fireEvent.change(screen.getByLabelText('Cash received (₹)'), { target: { value: '200' } });
    expect(screen.getByTestId('change-to-return').textContent).toBe('₹82.00');

    const save = screen.getByRole('button', { name: 'Save' });
    act(() => {
      fireEvent.click(save);
      fireEvent.click(save);
    });
    await waitFor(() => expect(cloud.sent).toHaveLength(1));
    expect(screen.getByRole('button', { name: 'Saving…' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Saving…' }));

    await act(async () => answerSaves());
    await screen.findByText('Invoice SS/25-26/0042 saved');
    expect(cloud.sent).toHaveLength(1);
    const [sent] = cloud.sent as [Sent];
    expect(sent.method).toBe('POST');
    expect(sent.path).toBe('/api/v1/shop/tax-invoices');
    const key = sent.headers['Idempotency-Key'];
    expect(key).toBeTruthy();
    expect(sent.body).toMatchObject({ idempotencyKey: key, clientId: key, paymentMethod: 'CASH', paidRupees: 200, totalRupees: 118 });
    expect(sent.body.items).toEqual([expect.objectContaining({ name: 'Soap', qty: 1, priceRupees: 118 })]);

    expect(screen.queryAllByTestId('cart-line')).toHaveLength(0);
    expect(screen.getByTestId('bill-total').textContent).toBe('₹0');
    expect((screen.getByLabelText('Cash received (₹)') as HTMLInputElement).value).toBe('');

    // The next bill is a different sale: a new key.
    addManualLine('Oil', '150');
    fireEvent.change(screen.getByLabelText('Cash received (₹)'), { target: { value: '150' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(cloud.sent).toHaveLength(2));
    await act(async () => answerSaves());
    expect(cloud.sent[1]!.headers['Idempotency-Key']).not.toBe(key);
  });

  it('keeps the bill and sends nothing when the cash falls short or the bill is empty', async () => {
    showNewBill();
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findAllByText('Add at least one item to the invoice')).not.toHaveLength(0);

    addManualLine('Soap', '118');
    fireEvent.click(screen.getByRole('switch', { name: 'Quick cash' }));
    fireEvent.change(screen.getByLabelText('Cash received (₹)'), { target: { value: '100' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findAllByText(/Cash received is ₹100.00 but ₹118.00 is due/)).not.toHaveLength(0);
    expect(cloud.sent).toHaveLength(0);
    expect(screen.getAllByTestId('cart-line')).toHaveLength(1);
  });

  it('parks a bill with Hold and puts it back on the counter from the held bills', async () => {
    showNewBill();
    addManualLine('Soap', '118');
    fireEvent.change(screen.getByLabelText('Phone'), { target: { value: '9876543210' } });
    fireEvent.change(screen.getByLabelText('Customer'), { target: { value: 'Ravi Kumar' } });
    fireEvent.click(screen.getByRole('button', { name: 'Hold' }));
    await screen.findByText('Hold #1');
    expect(screen.queryAllByTestId('cart-line')).toHaveLength(0);
    expect(cloud.holds).toHaveLength(1);
    expect(cloud.holds[0]).toMatchObject({ customerName: 'Ravi Kumar', customerPhone: '9876543210' });

    fireEvent.click(screen.getByRole('button', { name: 'Held bills (1)' }));
    fireEvent.click(screen.getByRole('button', { name: 'Resume' }));
    await waitFor(() => expect(screen.getAllByTestId('cart-line')).toHaveLength(1));
    expect((screen.getByLabelText('Customer') as HTMLInputElement).value).toBe('Ravi Kumar');
    expect(cloud.holds).toHaveLength(0);
    expect(cloud.sent).toHaveLength(0);
  });

  it('bills a resumed hold to the customer record it was held for, even when the mobile no longer finds it', async () => {
    cloud.customers['9876543210'] = { id: 'cust-ravi', name: 'Ravi Kumar', phone: '9876543210' };
    const client = showNewBill();
    addManualLine('Soap', '118');
    fireEvent.change(screen.getByLabelText('Phone'), { target: { value: '9876543210' } });
    await waitFor(() => expect((screen.getByLabelText('Customer') as HTMLInputElement).value).toBe('Ravi Kumar'));
    fireEvent.click(screen.getByRole('button', { name: 'Hold' }));
    await screen.findByText('Hold #1');
    expect(cloud.holds[0]).toMatchObject({ customerId: 'cust-ravi' });

    // The record's mobile changed meanwhile: the mobile on the hold finds nobody now.
    delete cloud.customers['9876543210'];
    client.clear();
    fireEvent.click(screen.getByRole('button', { name: 'Held bills (1)' }));
    fireEvent.click(screen.getByRole('button', { name: 'Resume' }));
    await waitFor(() => expect(screen.getAllByTestId('cart-line')).toHaveLength(1));
    await payCashAndSave();
    expect(cloud.sent[0]!.body).toMatchObject({ customerId: 'cust-ravi', customerName: 'Ravi Kumar', customerPhone: '9876543210' });
  });

  it('sends the typed name, not the placeholder, for a customer stored with only a mobile', async () => {
    cloud.customers['9812345678'] = { id: 'cust-walkin', name: 'Walk-in', phone: '9812345678' };
    showNewBill();
    addManualLine('Soap', '118');
    fireEvent.change(screen.getByLabelText('Phone'), { target: { value: '9812345678' } });
    await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Customer')));
    fireEvent.change(screen.getByLabelText('Customer'), { target: { value: 'Sita Devi' } });
    await payCashAndSave();
    expect(cloud.sent[0]!.body).toMatchObject({ customerId: 'cust-walkin', customerName: 'Sita Devi' });
  });
});
