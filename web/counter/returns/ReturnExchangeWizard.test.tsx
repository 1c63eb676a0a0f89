import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ActiveOrgModulesProvider } from '@/foundation/org';
import { ToastProvider } from '@/foundation/ui';

const cloud = vi.hoisted(() => ({
  lines: [] as unknown[],
  posts: [] as { headers: Record<string, string>; body: Record<string, unknown> }[],
  answers: [] as ('ok' | 'lost')[],
}));

vi.mock('@/foundation/api', async (original) => ({
  ...(await original<typeof import('@/foundation/api')>()),
  apiFetch: vi.fn(async (path: string, init?: RequestInit) => {
    if ((init?.method ?? 'GET') === 'GET') {
      if (path === '/api/v1/shop/billing-staff') return [{ id: 'st-1', name: 'Ravi', roleTitle: 'Cashier' }];
      return path.startsWith('/api/v1/shop/returns/returnable/') ? cloud.lines : [];
    }
    cloud.posts.push({ headers: (init?.headers ?? {}) as Record<string, string>, body: JSON.parse(String(init?.body)) as Record<string, unknown> });
    await new Promise((resolve) => setTimeout(resolve, 20));
    if (cloud.answers.shift() === 'lost') throw new TypeError('Failed to fetch');
    return { id: 'ret-1', returnNumber: 'RET-1' };
  }),
}));

const { ReturnExchangeWizard } = await import('./ReturnExchangeWizard');

const line = (remaining: number) => ({
  lineKey: 'inv:k1:100',
  productName: 'Kurta',
  originalQty: 3,
  returnedQty: 3 - remaining,
  remainingQty: remaining,
  unitPriceRupees: 100,
  listUnitPriceRupees: 120,
});

function openWizard(onCompleted = vi.fn(), enabledModules: Record<string, unknown> = {}) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <ActiveOrgModulesProvider value={{ businessType: 'retail', enabledModules, settings: null }}>
        <ToastProvider>
          <ReturnExchangeWizard saleId="sale-1" billNumber="INV-7" customerName="Asha Rao" open onOpenChange={() => undefined} onCompleted={onCompleted} />
        </ToastProvider>
      </ActiveOrgModulesProvider>
    </QueryClientProvider>,
  );
  return onCompleted;
}

beforeEach(() => {
  cloud.posts = [];
  cloud.answers = [];
});

describe('the return wizard', () => {
  it('stops at a bill whose lines have all come back', async () => {
    cloud.lines = [line(0)];
    openWizard();
    await screen.findByText('Everything on this bill has already been returned.');
    expect(screen.queryByRole('button', { name: 'Continue' })).toBeNull();
  });

  it('asks for a quantity, then records a credit note for 2 of 3 units once, however often Create is pressed', async () => {
    cloud.lines = [line(3)];
    const completed = openWizard();
    await screen.findByText('Original bill INV-7 · Asha Rao');
    await screen.findByTestId('returnable-line');
    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    expect(screen.getByRole('alert').textContent).toBe('Enter a return quantity for at least one item');
    fireEvent.change(screen.getByLabelText('Return'), { target: { value: '2' } });
    expect(screen.getByText('Returning 1 line worth ₹200')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    expect(screen.getByTestId('settlement').textContent).toBe('Refund to customer₹200');
    const create = screen.getByRole('button', { name: 'Create return receipt' });
    fireEvent.click(create);
    fireEvent.click(create);
    await waitFor(() => expect(completed).toHaveBeenCalledTimes(1));
    expect(cloud.posts).toHaveLength(1);
    const [post] = cloud.posts;
    expect(post!.body).toMatchObject({ shopSaleId: 'sale-1', type: 'RETURN', refundMethod: 'CASH', reason: 'CUSTOMER_CHANGED_MIND', lines: [{ lineKey: 'inv:k1:100', returnQty: 2 }] });
    expect(post!.headers['Idempotency-Key']).toBe(post!.body.clientId);
  });

  it('retries a return whose answer was lost under the same identifier', async () => {
    cloud.lines = [line(3)];
    cloud.answers = ['lost', 'ok'];
    const completed = openWizard();
    await screen.findByText('Original bill INV-7 · Asha Rao');
    await screen.findByTestId('returnable-line');
    fireEvent.click(screen.getByRole('button', { name: 'All' }));
    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    fireEvent.click(screen.getByRole('button', { name: 'Create return receipt' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Could not process this transaction');
    fireEvent.click(screen.getByRole('button', { name: 'Create return receipt' }));
    await waitFor(() => expect(completed).toHaveBeenCalledTimes(1));
    expect(cloud.posts.map((post) => post.body.clientId)).toEqual([cloud.posts[0]!.body.clientId, cloud.posts[0]!.body.clientId]);
    expect(cloud.posts[0]!.body.lines).toEqual([{ lineKey: 'inv:k1:100', returnQty: 3 }]);
  });

  it('names the staff member who processed it, with the staff module on', async () => {
    cloud.lines = [line(3)];
    const completed = openWizard(vi.fn(), { staff: true });
    await screen.findByTestId('returnable-line');
    fireEvent.click(screen.getByRole('button', { name: 'All' }));
    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    const processedBy = screen.getByLabelText('Processed by');
    await screen.findByRole('option', { name: 'Ravi — Cashier' });
    expect(screen.getByRole('option', { name: 'Not recorded' })).toBeTruthy();
    fireEvent.change(processedBy, { target: { value: 'st-1' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create return receipt' }));
    await waitFor(() => expect(completed).toHaveBeenCalledTimes(1));
    expect(cloud.posts[0]!.body).toMatchObject({ staffId: 'st-1', staffName: 'Ravi' });
  });
});
