import '@/foundation/ui/domShims.testkit';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClientError } from '@/foundation/api';
import { ActiveOrgModulesProvider } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<typeof import('@/foundation/api')>()), apiFetch }));
vi.mock('next/navigation', () => ({ useRouter: () => ({ push: vi.fn(), replace: vi.fn() }), usePathname: () => '/shop/b/main/inventory/transfer' }));
const { TransferStockPage, destinationBranches } = await import('./TransferStockPage');
const { InventoryLotsPage } = await import('./InventoryLotsPage');

const BRANCHES = [
  { id: 'x', name: 'Main Bazaar', code: 'MB' },
  { id: 'y', name: 'Station Road', code: 'SR' },
  { id: 'z', name: 'Civil Lines', code: 'CL' },
];
const STOCK: Record<string, unknown[]> = {
  y: [{ id: 'rice-y', name: 'Rice', quantity: 5, unit: 'kg' }],
  x: [{ id: 'dal-x', name: 'Dal', quantity: 8, unit: 'kg' }],
};
const RECENT = [
  {
    id: 't1',
    fromBranch: { name: 'Main Bazaar' },
    toBranch: { name: 'Station Road' },
    lines: [{ productName: 'Rice', quantity: 2 }, { productName: 'Dal', quantity: 1 }],
    createdAt: '2026-12-01T05:30:00Z',
    createdBy: { name: 'Rajesh Sharma' },
  },
];

let transferReply: () => unknown;

beforeEach(() => {
  apiFetch.mockReset();
  transferReply = () => ({ id: 't2' });
  apiFetch.mockImplementation(async (path: string, init?: { method?: string; branchId?: string }) => {
    if (path === '/api/v1/shop/branches') return { branches: BRANCHES };
    if (path.startsWith('/api/v1/shop/inventory?')) return { data: STOCK[init?.branchId ?? ''] ?? [], meta: { hasMore: false } };
    if (path === '/api/v1/shop/inventory/transfer' && init?.method === 'POST') return transferReply();
    if (path.startsWith('/api/v1/shop/inventory/transfer')) return RECENT;
    return {};
  });
  useAuthStore.setState({ activeOrganizationId: 'org-1', role: 'OWNER', activeShopSector: 'GROCERY', activeBusinessType: 'SHOPKEEPER' });
});

afterEach(cleanup);

function renderPage(enabledModules: Record<string, unknown> = { shop_inventory: true }) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <ActiveOrgModulesProvider value={{ businessType: 'SHOPKEEPER', enabledModules, settings: null }}>
        <TransferStockPage />
      </ActiveOrgModulesProvider>
    </QueryClientProvider>,
  );
}

const options = (label: string) => Array.from((screen.getByLabelText(label) as HTMLSelectElement).options).map((o) => o.textContent);
const pick = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const posts = () => apiFetch.mock.calls.filter(([path, init]) => path === '/api/v1/shop/inventory/transfer' && init?.method === 'POST');

describe('the stock transfer page', () => {
  it('never offers the source as destination', () => {
    expect(destinationBranches(BRANCHES, 'y').map((b) => b.id)).toEqual(['x', 'z']);
    expect(destinationBranches(BRANCHES, '').map((b) => b.id)).toEqual(['x', 'y', 'z']);
  });

  it('reads the source branch’s items, sends one line and clears the item, quantity and notes', async () => {
    renderPage();
    expect(await screen.findByText('Main Bazaar → Station Road')).toBeTruthy();
    expect(screen.getByText('Rice × 2, Dal × 1')).toBeTruthy();
    expect(screen.getByText(/Rajesh Sharma/)).toBeTruthy();
    await waitFor(() => expect(options('From branch')).toEqual(['Select branch', 'Main Bazaar (MB)', 'Station Road (SR)', 'Civil Lines (CL)']));
    expect(options('Item')).toEqual(['Choose source branch first']);
    const submit = screen.getByRole('button', { name: 'Transfer stock' }) as HTMLButtonElement;
    expect(submit.disabled).toBe(true);

    pick('From branch', 'y');
    expect(options('To branch')).toEqual(['Select branch', 'Main Bazaar (MB)', 'Civil Lines (CL)']);
    await waitFor(() => expect(options('Item')).toEqual(['Select item…', 'Rice — 5 kg']));
    expect(apiFetch).toHaveBeenCalledWith('/api/v1/shop/inventory?paginated=1&limit=500', { branchId: 'y' });
    pick('Item', 'rice-y');
    expect(screen.getByPlaceholderText('Max 5')).toBeTruthy();
    pick('To branch', 'x');
    fireEvent.change(screen.getByLabelText('Quantity'), { target: { value: '0' } });
    expect(submit.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Quantity'), { target: { value: '2' } });
    fireEvent.change(screen.getByLabelText('Notes (optional)'), { target: { value: '  For the weekend ' } });
    expect(submit.disabled).toBe(false);
    fireEvent.click(submit);
    await waitFor(() => expect(posts()).toHaveLength(1));
    expect(JSON.parse(posts()[0]![1].body)).toEqual({
      fromBranchId: 'y',
      toBranchId: 'x',
      notes: 'For the weekend',
      lines: [{ inventoryItemId: 'rice-y', quantity: 2 }],
    });
    await waitFor(() => expect((screen.getByLabelText('Quantity') as HTMLInputElement).value).toBe(''));
    expect((screen.getByLabelText('Item') as HTMLSelectElement).value).toBe('');
    expect((screen.getByLabelText('Notes (optional)') as HTMLInputElement).value).toBe('');
    // The branches stay chosen for the next line.
    expect((screen.getByLabelText('From branch') as HTMLSelectElement).value).toBe('y');
  });

  it('changing the source clears the item, and a refusal shows the server’s text with the inputs kept', async () => {
    transferReply = () => {
      throw new ApiClientError(400, 'BUSINESS_RULE', 'Insufficient stock for "Rice" at source branch');
    };
    renderPage();
    await waitFor(() => expect(options('From branch')).toHaveLength(4));
    pick('From branch', 'x');
    await waitFor(() => expect(options('Item')).toContain('Dal — 8 kg'));
    pick('Item', 'dal-x');
    pick('From branch', 'y');
    expect((screen.getByLabelText('Item') as HTMLSelectElement).value).toBe('');
    await waitFor(() => expect(options('Item')).toContain('Rice — 5 kg'));
    pick('Item', 'rice-y');
    pick('To branch', 'z');
    fireEvent.change(screen.getByLabelText('Quantity'), { target: { value: '50' } });
    fireEvent.click(screen.getByRole('button', { name: 'Transfer stock' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Insufficient stock for "Rice" at source branch');
    expect((screen.getByLabelText('Quantity') as HTMLInputElement).value).toBe('50');
  });

  it.each([
    ['the module off', { shop_inventory: false }, 'OWNER', 'Inventory module is not enabled for this organization.'],
    ['no right to manage stock', { shop_inventory: true }, 'CASHIER', 'You do not have permission to transfer stock.'],
  ])('with %s says so and asks nothing', (_name, modules, role, text) => {
    useAuthStore.setState({ role });
    renderPage(modules);
    expect(screen.getByText(text)).toBeTruthy();
    expect(apiFetch).not.toHaveBeenCalled();
  });

  it('shows "No transfers yet." when none were made', async () => {
    apiFetch.mockImplementation(async (path: string) => (path === '/api/v1/shop/branches' ? { branches: BRANCHES } : []));
    renderPage();
    expect(await screen.findByText('No transfers yet.')).toBeTruthy();
  });
});

describe('the lots page', () => {
  it('says lots are to come and leads back to the inventory', () => {
    render(<InventoryLotsPage />);
    expect(screen.getByText('Inventory lots')).toBeTruthy();
    expect(screen.getByText('Lot numbers, expiry, and FEFO billing are planned for a future release. Use the main inventory screen for stock and barcodes today.')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Back to inventory' }).getAttribute('href')).toMatch(/\/inventory$/);
  });
});
