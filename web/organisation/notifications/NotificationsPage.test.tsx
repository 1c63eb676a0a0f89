import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { notificationHref, presentationForNotificationType, useAuthStore } from '@/foundation';
import { NotificationsPage } from './NotificationsPage';

vi.mock('next/navigation', () => ({ useRouter: () => ({ push: vi.fn(), replace: vi.fn() }), usePathname: () => '/notifications' }));

let cloudList: Record<string, unknown>[] = [];
/** Ids whose PATCH the cloud refuses. */
let refused = new Set<string>();
const calls: { method: string; body: unknown }[] = [];

vi.mock('@/foundation/api/apiFetch', () => ({
  apiFetch: async (path: string, init: { method?: string; body?: string } = {}) => {
    const method = init.method ?? 'GET';
    if (path === '/api/v1/notifications' && method === 'GET') {
      calls.push({ method, body: null });
      return cloudList.map((n) => ({ ...n }));
    }
    if (path === '/api/v1/notifications' && method === 'PATCH') {
      const body = JSON.parse(init.body ?? '{}') as { id: string };
      calls.push({ method, body });
      if (refused.has(body.id)) throw new Error('refused');
      cloudList = cloudList.map((n) => (n.id === body.id ? { ...n, readAt: '2025-01-02T00:00:00Z' } : n));
      return { ok: true };
    }
    if (path === '/api/v1/notifications/unread-count') return { count: cloudList.filter((n) => !n.readAt).length };
    throw new Error(`unexpected ${method} ${path}`);
  },
}));

function note(id: string, over: Record<string, unknown> = {}) {
  return { id, type: 'shop.inventory.low_stock', title: `Alert ${id}`, body: `Body ${id}`, metadata: {}, readAt: null, createdAt: '2025-01-01T10:00:00Z', ...over };
}

async function mount() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const view = render(
    <QueryClientProvider client={client}>
      <NotificationsPage />
    </QueryClientProvider>,
  );
  await act(async () => undefined);
  await screen.findByRole('heading', { name: 'Notifications' });
  return view;
}

const patches = () => calls.filter((c) => c.method === 'PATCH').map((c) => c.body);
const rows = () => screen.queryAllByTestId('notification-row');
const flushAll = () => act(async () => new Promise((resolve) => setTimeout(resolve, 20)));

beforeEach(() => {
  cloudList = [];
  refused = new Set();
  calls.length = 0;
  useAuthStore.setState({ activeOrganizationId: 'org-1' });
});
afterEach(() => useAuthStore.setState({ activeOrganizationId: null }));

describe('notification presentation and addresses', () => {
  it.each([
    ['shop.inventory.low_stock', 'inventory', 'Inventory'],
    ['shop.udhaar.payment_due', 'payment', 'Payment'],
    ['expense.created', 'expense', 'Expense'],
    ['gst.gstr1.due', 'books', 'Books & GST'],
    ['books.period.close', 'books', 'Books & GST'],
    ['misc', 'general', 'Alert'],
  ])('%s is shown as %s "%s"', (type, kind, label) => {
    expect(presentationForNotificationType(type)).toMatchObject({ kind, label });
  });

  it.each([
    [{ href: '/shop/inventory?filter=low' }, 'hq', '/shop/b/_/inventory?filter=low'],
    [{ href: '/udhaar' }, 'main', '/udhaar'],
    [{ href: '/shop/inventory' }, null, '/shop/inventory'],
    [{ href: 'https://evil.example' }, 'main', null],
    [{ href: '//evil.example' }, 'main', null],
    [{ href: '/\\evil.example' }, 'main', null],
    [{ href: 12 }, 'main', null],
    [{}, 'main', null],
  ])('%j with branch %s leads to %s', (metadata, branch, expected) => {
    expect(notificationHref(metadata, branch)).toBe(expected);
  });
});

describe('NotificationsPage', () => {
  it('shows the empty texts', async () => {
    await mount();
    expect(await screen.findByText('No notifications yet')).toBeTruthy();
    expect(screen.getByText('Low stock, expiring items, and missing barcodes will appear here.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Mark all read' })).toBeNull();
  });

  it('shows the body as text, a plain button without an address, and marks an unread one read once', async () => {
    cloudList = [note('a', { body: '<b>x</b>\nsecond line', metadata: { href: '/\\evil.example' } }), note('b', { readAt: '2025-01-01T11:00:00Z' })];
    await mount();
    await screen.findAllByTestId('notification-row');
    const [first, second] = rows();
    expect(within(first!).getByText(/<b>x<\/b>/).tagName).not.toBe('B');
    expect(first!.querySelector('b')).toBeNull();
    expect(first!.querySelector('a')).toBeNull();
    expect(within(first!).getByText('New')).toBeTruthy();

    fireEvent.click(within(second!).getByRole('button'));
    await flushAll();
    expect(patches()).toEqual([]);

    fireEvent.click(within(first!).getByRole('button'));
    await flushAll();
    expect(patches()).toEqual([{ id: 'a' }]);
    expect(rows().every((row) => row.dataset.unread === 'false')).toBe(true);
  });

  it('a notification with an address is a link to the branch-scoped page', async () => {
    cloudList = [note('a', { metadata: { href: '/shop/inventory?filter=low' } })];
    await mount();
    const [row] = await screen.findAllByTestId('notification-row');
    expect(row!.querySelector('a')?.getAttribute('href')).toMatch(/^\/shop\/b\/[^/]+\/inventory\?filter=low$/);
  });

  it('"Mark all read" marks every unread one in parallel; a refused one stays "New"', async () => {
    cloudList = [note('a'), note('b'), note('c'), note('d', { readAt: '2025-01-01T11:00:00Z' })];
    refused = new Set(['b']);
    await mount();
    fireEvent.click(await screen.findByRole('button', { name: 'Mark all read' }));
    await flushAll();
    expect(patches()).toEqual([{ id: 'a' }, { id: 'b' }, { id: 'c' }]);
    const stillNew = rows().filter((row) => row.dataset.unread === 'true');
    expect(stillNew.map((row) => within(row).getByText(/^Alert /).textContent)).toEqual(['Alert b']);
  });

  it('a failed list read shows the failure', async () => {
    cloudList = null as unknown as Record<string, unknown>[];
    await mount();
    expect(await screen.findByRole('alert')).toBeTruthy();
  });
});
