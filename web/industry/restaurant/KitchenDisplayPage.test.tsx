import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastProvider } from '@/foundation/ui';
import { KITCHEN_POLL_MS } from './queuePoller';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<object>()), apiFetch }));
vi.mock('next/navigation', () => ({ useRouter: () => ({ push: vi.fn(), replace: vi.fn() }), usePathname: () => '/restaurant/kitchen' }));

import { KitchenBoard } from './KitchenDisplayPage';

const tickets = [
  { id: 'k1', status: 'NEW', tableName: null, roundNumber: 1, channel: 'SWIGGY', createdAt: '2026-01-15T12:00:00Z', itemsJson: [{ quantity: 2, name: 'Dal', notes: 'less salt' }] },
  { id: 'k2', status: 'PREPARING', tableName: 'T4', roundNumber: 2, channel: 'DIRECT', createdAt: '2026-01-15T12:05:00Z', itemsJson: [{ quantity: 1, name: 'Naan', notes: null }] },
  { id: 'k3', status: 'SERVED', tableName: 'R1', roundNumber: 1, channel: 'DIRECT', createdAt: '2026-01-15T11:00:00Z', itemsJson: [] },
];

function mount() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(<QueryClientProvider client={client}><ToastProvider><KitchenBoard /></ToastProvider></QueryClientProvider>);
}

async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

describe('kitchen display', () => {
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    apiFetch.mockReset();
  });
  afterEach(() => vi.useRealTimers());

  it('shows each ticket as the cook needs it and moves it one step', async () => {
    const sent: unknown[] = [];
    apiFetch.mockImplementation(async (path: string, init: { method?: string; body?: string } = {}) => {
      if (init.method === 'PATCH') { sent.push([path, JSON.parse(init.body ?? '{}')]); return {}; }
      return { tickets };
    });
    mount();
    await settle();
    const fresh = within(screen.getByTestId('kitchen-column-NEW'));
    expect(fresh.getByText('Takeaway')).toBeTruthy();
    expect(fresh.getByText('#1')).toBeTruthy();
    expect(fresh.getByTestId('ticket-channel').textContent).toBe('SWIGGY');
    const preparing = within(screen.getByTestId('kitchen-column-PREPARING'));
    expect(preparing.getByText('Table T4')).toBeTruthy();
    expect(preparing.queryByTestId('ticket-channel')).toBeNull();
    expect(within(screen.getByTestId('kitchen-column-SERVED')).queryByRole('button')).toBeNull();
    fireEvent.click(fresh.getByRole('button', { name: 'Mark preparing' }));
    await settle();
    expect(sent).toEqual([['/api/v1/restaurant/kot/k1', { status: 'PREPARING' }]]);
  });

  it('fetches again every ten seconds and stops when the screen is left', async () => {
    apiFetch.mockResolvedValue([]);
    const view = mount();
    await settle();
    expect(screen.getByText('Kitchen clear')).toBeTruthy();
    expect(apiFetch).toHaveBeenCalledTimes(1);
    await settle(KITCHEN_POLL_MS);
    expect(apiFetch).toHaveBeenCalledTimes(2);
    view.unmount();
    await settle(KITCHEN_POLL_MS * 3);
    expect(apiFetch).toHaveBeenCalledTimes(2);
  });

  it('shows the failure', async () => {
    apiFetch.mockRejectedValue(new Error(''));
    mount();
    await settle();
    expect(screen.getByText('Failed to load KOT queue')).toBeTruthy();
  });
});
