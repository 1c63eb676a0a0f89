import '@/foundation/ui/domShims.testkit';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClientError } from '@/foundation/api';
import { ActiveOrgModulesProvider } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { readInventoryItems } from '../records/inventoryItem';
import { stockReportExpiryText, stockReportItems, stockReportRow, stockReportSummary } from './stockReport';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<typeof import('@/foundation/api')>()), apiFetch }));
vi.mock('next/navigation', () => ({ useRouter: () => ({ push: vi.fn(), replace: vi.fn() }), usePathname: () => '/shop/b/main/inventory/report' }));
const { StockReportPage } = await import('./StockReportPage');

// A at 3 of reorder 5 and B at 0 of 0 are low; C is unlimited; D at 10 of 2 is healthy.
const ROWS = [
  { id: 'd', name: 'Dal', quantity: 10, reorderLevel: 2, barcode: '8901', sellPaise: '12500000', expiryDate: '2027-03-12', sectorMeta: { category: 'staples' } },
  { id: 'a', name: 'Atta', size: '5kg', quantity: 3, reorderLevel: 5, barcode: 'ATTA5', sellPaise: '125000' },
  { id: 'c', name: 'Carry bag', quantity: 9999, reorderLevel: 0 },
  { id: 'b', name: 'biscuits', quantity: 0, reorderLevel: 0, expiryDate: 'soon' },
];
const ITEMS = readInventoryItems(ROWS);

describe('the stock report figures', () => {
  it('counts unlimited items as SKUs without units and never low; an item at 0 with no level is low', () => {
    expect(stockReportSummary(ITEMS)).toEqual({ skus: 4, totalUnits: 13, low: 2, healthy: 2 });
    expect(stockReportSummary([])).toEqual({ skus: 0, totalUnits: 0, low: 0, healthy: 0 });
    const rows = Object.fromEntries(ITEMS.map((item) => [item.id, stockReportRow(item, ['GROCERY'])]));
    expect([rows.c?.qty, rows.c?.low, rows.a?.low, rows.b?.low, rows.d?.low]).toEqual(['∞', false, true, true, false]);
    expect(rows.d).toMatchObject({ price: '₹1,25,000', barcode: '8901', expiry: '12 Mar 2027' });
    expect(rows.b).toMatchObject({ price: '—', barcode: '—', category: '—', expiry: '—' });
    expect(rows.a?.sizeLine).toBe('Size 5kg');
  });

  it('orders by name in any letters and searches name, size and barcode', () => {
    const names = (search: string) => stockReportItems(ITEMS, search).map((item) => item.name);
    expect(names('')).toEqual(['Atta', 'biscuits', 'Carry bag', 'Dal']);
    expect(names(' 5KG')).toEqual(['Atta']);
    expect(names('atta5')).toEqual(['Atta']);
    expect(names('BISC')).toEqual(['biscuits']);
    expect(names('zzz')).toEqual([]);
  });

  it.each([
    [null, '—'],
    ['', '—'],
    ['not a date', '—'],
    ['2026-01-05', '5 Jan 2026'],
    ['2026-12-31', '31 Dec 2026'],
  ])('reads the expiry %j as %j', (value, text) => {
    expect(stockReportExpiryText(value)).toBe(text);
  });
});

function renderPage(enabledModules: Record<string, unknown> = { shop_inventory: true }) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <ActiveOrgModulesProvider value={{ businessType: 'SHOPKEEPER', enabledModules, settings: null }}>
        <StockReportPage />
      </ActiveOrgModulesProvider>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  apiFetch.mockReset();
  apiFetch.mockResolvedValue(ROWS);
  useAuthStore.setState({ activeOrganizationId: 'org-1', role: 'OWNER', activeShopSector: 'GROCERY', activeBusinessType: 'SHOPKEEPER' });
});

afterEach(cleanup);

describe('the stock report page', () => {
  it('shows the figures, the low marks and the lines, narrows by the search and prints', async () => {
    const print = vi.spyOn(window, 'print').mockImplementation(() => undefined);
    renderPage();
    expect(screen.getByText('Loading stock report…')).toBeTruthy();
    expect(await screen.findAllByTestId('stock-report-row')).toHaveLength(4);
    expect(apiFetch).toHaveBeenCalledWith('/api/v1/shop/inventory');
    expect(screen.getByText('Live KPIs, stock health chart, and searchable table — print when you need a hard copy.')).toBeTruthy();
    expect(['SKUs', 'Total units', 'Low stock'].map((k) => screen.getByTestId(`kpi-${k}`).textContent)).toEqual(['4', '13', '2']);
    // The low count is drawn in the negative colour, without a minus sign.
    expect(screen.getByTestId('kpi-Low stock').className).toContain('text-destructive');
    expect(screen.getByText('SKUs above vs at/below reorder')).toBeTruthy();
    const rows = screen.getAllByTestId('stock-report-row');
    expect(rows.map((row) => within(row).queryByText('LOW') !== null)).toEqual([true, true, false, false]);
    expect(within(rows[2]!).getByText('∞')).toBeTruthy();
    expect(screen.getByText('4 line(s) · Use A4 paper, turn off headers/footers in print settings.')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Inventory' }).getAttribute('href')).toMatch(/\/inventory$/);

    fireEvent.change(screen.getByPlaceholderText('Search product, size, or barcode…'), { target: { value: 'dal' } });
    expect(screen.getAllByTestId('stock-report-row')).toHaveLength(1);
    expect(['SKUs', 'Total units', 'Low stock'].map((k) => screen.getByTestId(`kpi-${k}`).textContent)).toEqual(['1', '10', '0']);
    expect(screen.getByTestId('kpi-Low stock').className).not.toContain('text-destructive');
    expect(screen.getByText('1 line(s) · Use A4 paper, turn off headers/footers in print settings.')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Print report' }));
    expect(print).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId('stock-report-print-heading').textContent).toMatch(/^Stock reportPrinted /);
    print.mockRestore();
  });

  it.each([
    [new ApiClientError(403, 'FORBIDDEN', 'Not allowed'), 'Not allowed'],
    [new Error(''), 'Failed to load stock report'],
  ])('shows the failure %#', async (error, text) => {
    apiFetch.mockRejectedValue(error);
    renderPage();
    expect((await screen.findByRole('alert')).textContent).toBe(text);
  });

  it('with the module off says so, offers the way back and asks nothing', () => {
    renderPage({ shop_inventory: false });
    expect(screen.getByText('Inventory module is not enabled.')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Back to inventory' })).toBeTruthy();
    expect(apiFetch).not.toHaveBeenCalled();
  });
});
