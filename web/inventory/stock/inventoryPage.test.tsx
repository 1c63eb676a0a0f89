import '@/foundation/ui/domShims.testkit';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClientError } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { MOBILE_RUNTIME_GLOBAL } from '@/foundation/shell/detection';
import { ToastProvider } from '@/foundation/ui';
import { existingCategoryFor } from './AddCategoryDialog';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<typeof import('@/foundation/api')>()), apiFetch }));
const push = vi.hoisted(() => vi.fn());
vi.mock('next/navigation', () => ({ useRouter: () => ({ push, replace: vi.fn() }), usePathname: () => '/shop/b/main/inventory' }));
// jsdom lays nothing out, so the list draws every row.
vi.mock('@tanstack/react-virtual', () => ({
  useVirtualizer: ({ count, estimateSize }: { count: number; estimateSize: (i: number) => number }) => ({
    getTotalSize: () => count * estimateSize(0),
    getVirtualItems: () => Array.from({ length: count }, (_, index) => ({ index, key: index, start: index * estimateSize(0) })),
    measureElement: () => undefined,
  }),
}));
const { InventoryStockPage } = await import('./InventoryStockPage');

const PRODUCTS = [
  { id: 'rice', name: 'Basmati Rice', variants: [{ id: 'rice-1', productId: 'rice', name: 'Basmati Rice', quantity: 5, barcode: 'RICE1', sellPaise: '12000' }] },
];
const INSIGHTS = {
  snapshot: { skuCount: 1, totalUnits: 5, stockValueRupees: 600, lowStockCount: 0, noBarcodeCount: 0 },
  topSellers: [],
  bottomSellers: [],
};

let categories: { key: string; label: string; subcategories: never[]; isCustom?: boolean }[];

function answer(path: string, init?: { method?: string; body?: string }): unknown {
  if (path === '/api/v1/shop/products') return PRODUCTS;
  if (path === '/api/v1/shop/categories' && init?.method === 'POST') {
    const label = JSON.parse(init.body ?? '{}').label as string;
    categories = [...categories, { key: label.toLowerCase(), label, subcategories: [], isCustom: true }];
    return categories.at(-1);
  }
  if (path === '/api/v1/shop/categories') return { categories };
  if (path.startsWith('/api/v1/shop/inventory/analytics')) return INSIGHTS;
  if (path === '/api/v1/organizations') return { name: 'Sharma Stores', settings: {} };
  return {};
}

function renderPage(cashierMode = false) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <ToastProvider>
        <InventoryStockPage cashierMode={cashierMode} />
      </ToastProvider>
    </QueryClientProvider>,
  );
}

const posts = () => apiFetch.mock.calls.filter(([path, init]) => path === '/api/v1/shop/categories' && init?.method === 'POST');

beforeEach(() => {
  categories = [{ key: 'staples', label: 'Staples', subcategories: [] }];
  apiFetch.mockReset();
  apiFetch.mockImplementation(async (path: string, init?: { method?: string; body?: string }) => answer(path, init));
  push.mockReset();
  useAuthStore.setState({ activeOrganizationId: 'org-1', role: 'OWNER', activeShopSector: 'GROCERY', activeBusinessType: 'SHOPKEEPER', activeOrgSettings: {} });
});

afterEach(() => {
  cleanup();
  delete (window as unknown as Record<string, unknown>)[MOBILE_RUNTIME_GLOBAL];
});

async function openMenuItem(name: string) {
  fireEvent.click(await screen.findByRole('button', { name: 'More options' }));
  fireEvent.click(within(await screen.findByRole('menu')).getByRole('menuitem', { name }));
}

describe('the inventory page as the owner', () => {
  it('keeps the stock report, "Add category" and the tools under "More options", beside the insights panel', async () => {
    renderPage();
    expect(await screen.findByText('Manage products, stock levels, and barcodes in one place.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Print barcodes' })).toBeTruthy();
    expect((await screen.findAllByRole('button', { name: '+' })).length).toBeGreaterThan(0);
    expect(screen.queryByRole('button', { name: 'Import & tools' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'More options' }));
    expect(within(await screen.findByRole('menu')).getAllByRole('menuitem').map((m) => m.textContent)).toEqual(['Stock report', 'Add category', 'Import & tools']);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Stock report' }));
    expect(push.mock.calls).toEqual([[expect.stringMatching(/\/inventory\/report$/)]]);
    await openMenuItem('Import & tools');
    expect(await screen.findByText('Inventory tools')).toBeTruthy();
    expect(within(screen.getByTestId('inventory-insights')).getByText('Stock snapshot')).toBeTruthy();
    expect(apiFetch).toHaveBeenCalledWith('/api/v1/shop/inventory/analytics?days=30');
    // On Windows and in a browser no note about the Android app.
    expect(screen.queryByRole('note')).toBeNull();
  });

  it('adds a category of its own and says so in a strip until dismissed', async () => {
    renderPage();
    await openMenuItem('Add category');
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText('Your own category appears everywhere — products, filters and reports.')).toBeTruthy();
    const field = within(dialog).getByLabelText('Category name');
    const add = within(dialog).getByRole('button', { name: 'Add category' }) as HTMLButtonElement;
    fireEvent.change(field, { target: { value: ' D ' } });
    expect(add.disabled).toBe(true);
    fireEvent.change(field, { target: { value: '  Dry Fruits ' } });
    fireEvent.click(add);
    const strip = await screen.findByRole('status');
    expect(strip.textContent).toContain('Category "Dry Fruits" added');
    expect(JSON.parse(posts()[0]![1].body)).toEqual({ label: 'Dry Fruits' });
    await waitFor(() => expect(apiFetch.mock.calls.filter(([p, i]) => p === '/api/v1/shop/categories' && !i).length).toBeGreaterThan(1));
    fireEvent.click(within(strip).getByRole('button', { name: 'Dismiss' }));
    expect(screen.queryByRole('status')).toBeNull();
  });

  it.each([
    ['staples', 'A category named "staples" already exists', 0],
    ['Dairy', 'A category named "Dairy" already exists', 0],
    ['Toys', 'A category named "Toys" already exists', 1],
  ])('refuses %s as a second category (%s), sending %i request(s)', async (name, text, sent) => {
    apiFetch.mockImplementation(async (path: string, init?: { method?: string; body?: string }) => {
      if (path === '/api/v1/shop/categories' && init?.method === 'POST') throw new ApiClientError(409, 'CONFLICT', text);
      return answer(path, init);
    });
    renderPage();
    await openMenuItem('Add category');
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('Category name'), { target: { value: name } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Add category' }));
    expect((await within(dialog).findByRole('alert')).textContent).toBe(text);
    expect(posts()).toHaveLength(sent);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('says "Could not add the category" when the cloud gives no reason', async () => {
    apiFetch.mockImplementation(async (path: string, init?: { method?: string; body?: string }) => {
      if (path === '/api/v1/shop/categories' && init?.method === 'POST') throw new Error('network');
      return answer(path, init);
    });
    renderPage();
    await openMenuItem('Add category');
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('Category name'), { target: { value: 'Toys' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Add category' }));
    expect((await within(dialog).findByRole('alert')).textContent).toBe('Could not add the category');
  });

  it('tells the Android app that bulk work is easier on the counter PC', async () => {
    (window as unknown as Record<string, unknown>)[MOBILE_RUNTIME_GLOBAL] = { getPlatform: () => 'android' };
    renderPage();
    expect((await screen.findByRole('note')).textContent).toBe(
      'Bulk CSV and inventory tools is easier on the Windows counter PC. You can still view it here; dense tables and bulk CSV work best on desktop.',
    );
  });
});

describe('the inventory page in cashier mode', () => {
  it('shows the banner, the read-only description and the stock without any action', async () => {
    useAuthStore.setState({ role: 'CASHIER' });
    renderPage(true);
    expect((await screen.findByRole('note')).textContent).toBe('Cashier mode — view only. Exit cashier mode to edit stock.');
    expect(screen.getByText('Search products and check stock levels (read-only).')).toBeTruthy();
    expect((await screen.findAllByText('Basmati Rice')).length).toBeGreaterThan(0);
    for (const name of ['More options', 'Print barcodes', 'Add product', '+', '−']) expect(screen.queryByRole('button', { name })).toBeNull();
  });

  it('is read-only for an owner previewing cashier mode too', async () => {
    renderPage(true);
    await screen.findAllByText('Basmati Rice');
    expect(screen.queryByRole('button', { name: 'More options' })).toBeNull();
    expect(screen.queryByRole('button', { name: '+' })).toBeNull();
  });
});

describe('existingCategoryFor', () => {
  it.each([
    ['  STAPLES ', true],
    ['dairy', true],
    ['Dry Fruits', false],
  ])('%s is taken: %s', (name, taken) => {
    expect(existingCategoryFor(name, [{ key: 'staples', label: 'Staples', subcategories: [], isCustom: true }], ['GROCERY'])).toBe(taken);
  });
});
