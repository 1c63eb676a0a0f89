import { focusManager, QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { queryKeys } from '../api/queryKeys';
import { useAuthStore } from '../session/authStore';
import { NOTIFICATION_LIST_POLL_MS } from './notificationQueries';
import { NOTIFICATION_TOAST_MS, NotificationCenter } from './NotificationCenter';
import { UnsavedChangesProvider } from './unsavedChanges';

const push = vi.fn();
vi.mock('next/navigation', () => ({ useRouter: () => ({ push, replace: vi.fn() }), usePathname: () => '/dashboard' }));

let cloudList: unknown[] = [];
const apiFetch = vi.fn(async (path: string) => {
  if (path === '/api/v1/notifications') return cloudList;
  throw new Error(`unexpected ${path}`);
});
vi.mock('../api/apiFetch', () => ({ apiFetch: (path: string) => apiFetch(path) }));

function note(id: number, over: Record<string, unknown> = {}) {
  return {
    id: `n${id}`,
    type: 'shop.inventory.low_stock',
    title: `Low stock ${id}`,
    body: `Item ${id} is below its level`,
    metadata: {},
    readAt: null,
    createdAt: new Date(Date.UTC(2025, 0, 1, 0, id)).toISOString(),
    ...over,
  };
}

function mount() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const view = render(
    <QueryClientProvider client={client}>
      <UnsavedChangesProvider>
        <NotificationCenter />
      </UnsavedChangesProvider>
    </QueryClientProvider>,
  );
  return { client, view };
}

const toastTitles = () => screen.queryAllByTestId('notification-toast').map((t) => t.querySelector('p.font-semibold')?.textContent);
// An answer reaches the page through a few rounds of promises and zero-delay timers (5 ms in all).
const FLUSH_MS = 5;
const flush = async () => {
  for (let round = 0; round < FLUSH_MS; round += 1) await act(() => vi.advanceTimersByTimeAsync(1));
};
const nextPoll = async () => {
  await act(() => vi.advanceTimersByTimeAsync(NOTIFICATION_LIST_POLL_MS));
  await flush();
};

beforeEach(() => {
  vi.useFakeTimers();
  // The polls run while the page is in front; jsdom's page otherwise counts as hidden.
  focusManager.setFocused(true);
  sessionStorage.clear();
  push.mockReset();
  apiFetch.mockClear();
  useAuthStore.setState({ activeOrganizationId: 'org-1' });
});
afterEach(() => {
  focusManager.setFocused(undefined);
  vi.useRealTimers();
  useAuthStore.setState({ activeOrganizationId: null });
});

describe('notification toasts', () => {
  it('the first answer only records; six new ones show four toasts that leave after 7 s', async () => {
    cloudList = [note(1), note(2, { readAt: '2025-01-01T00:00:00Z' })];
    const { client } = mount();
    await flush();
    expect(toastTitles()).toEqual([]);
    expect(client.getQueryData(queryKeys.notificationsUnread('org-1'))).toEqual({ count: 1 });

    cloudList = [note(1), note(2), ...[3, 4, 5, 6, 7, 8].map((i) => note(i))];
    await nextPoll();
    expect(toastTitles()).toEqual(['Low stock 5', 'Low stock 6', 'Low stock 7', 'Low stock 8']);
    expect(client.getQueryData(queryKeys.notificationsUnread('org-1'))).toEqual({ count: 8 });

    // The toasts appeared a few milliseconds into the flush; each stays 7 s from then.
    await act(() => vi.advanceTimersByTimeAsync(NOTIFICATION_TOAST_MS - 2 * FLUSH_MS));
    expect(toastTitles()).toHaveLength(4);
    await act(() => vi.advanceTimersByTimeAsync(2 * FLUSH_MS));
    expect(toastTitles()).toEqual([]);
  });

  it('a reload announces nothing already announced, and later ones once', async () => {
    cloudList = [note(1)];
    const first = mount();
    await flush();
    cloudList = [note(1), note(2)];
    await nextPoll();
    expect(toastTitles()).toEqual(['Low stock 2']);
    first.view.unmount();

    // The page loads again (in the shell, every page is a new document).
    cloudList = [note(1), note(2), note(3)];
    mount();
    await flush();
    expect(toastTitles()).toEqual(['Low stock 3']);
    await nextPoll();
    // Its toast has gone, and the same list announces nothing again.
    expect(toastTitles()).toEqual([]);
  });

  it('read notifications are never announced', async () => {
    cloudList = [];
    mount();
    await flush();
    cloudList = [note(4, { readAt: '2025-01-02T00:00:00Z' })];
    await nextPoll();
    expect(toastTitles()).toEqual([]);
  });

  it('opens the notification link made branch-scoped, or the list when it has none', async () => {
    cloudList = [];
    mount();
    await flush();
    cloudList = [
      note(1, { metadata: { href: '/shop/inventory?low=1' } }),
      note(2, { type: 'gst.return_due', metadata: { href: 'https://elsewhere.example/' } }),
    ];
    await nextPoll();
    const [stock, gst] = screen.getAllByTestId('notification-toast');
    expect(gst!.textContent).toContain('Books & GST');
    expect(gst!.textContent).toContain('View all');
    fireEvent.click(screen.getByText('Open'));
    expect(push).toHaveBeenCalledWith('/shop/b/_/inventory?low=1');
    expect(stock!.isConnected).toBe(false);
    fireEvent.click(screen.getByText('View all'));
    expect(push).toHaveBeenLastCalledWith('/notifications');
  });

  it('dismiss removes the toast', async () => {
    cloudList = [];
    mount();
    await flush();
    cloudList = [note(9)];
    await nextPoll();
    fireEvent.click(screen.getByText('Dismiss'));
    expect(toastTitles()).toEqual([]);
  });
});
