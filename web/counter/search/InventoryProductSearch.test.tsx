import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<object>()), apiFetch }));
// The paged list reads through the module itself, not the package's index.
vi.mock('@/foundation/api/apiFetch', async (original) => ({ ...(await original<object>()), apiFetch }));

import { InventoryProductSearch, PRODUCT_SEARCH_DEBOUNCE_MS } from '.';

const products = Array.from({ length: 45 }, (_, n) => ({ id: `p${String(n).padStart(2, '0')}`, name: `Basmati Rice ${n}`, variantCount: n === 0 ? 1 : 3 }));

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  apiFetch.mockImplementation(async (path: string) => {
    const query = new URL(path, 'https://x').searchParams;
    const words = (query.get('q') ?? '').toLowerCase().split(' ');
    const found = products.filter((p) => words.every((w) => p.name.toLowerCase().includes(w)));
    const start = query.get('cursor') ? found.findIndex((p) => p.id === query.get('cursor')) + 1 : 0;
    const page = found.slice(start, start + Number(query.get('limit')));
    const hasMore = start + page.length < found.length;
    return { items: page, hasMore, nextCursor: hasMore ? page.at(-1)!.id : null };
  });
});
afterEach(() => vi.useRealTimers());

async function settle() {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(PRODUCT_SEARCH_DEBOUNCE_MS + 20);
  });
}

describe('the product search field', () => {
  it('searches the cloud 40 at a time once text is typed, loads more, and picks by keyboard', { timeout: 20_000 }, async () => {
    const picked = vi.fn();
    render(
      <QueryClientProvider client={new QueryClient()}>
        <InventoryProductSearch onProductSelect={picked} />
      </QueryClientProvider>,
    );
    const field = screen.getByPlaceholderText('Search product name…') as HTMLInputElement;
    expect(screen.getByText('Type at least 1 character to search')).toBeTruthy();
    fireEvent.change(field, { target: { value: ' rice ' } });
    expect(screen.getByText('Searching products…')).toBeTruthy();
    await settle();
    await screen.findByText('Basmati Rice 0');
    expect(apiFetch).toHaveBeenLastCalledWith('/api/v1/shop/picker/products?q=rice&limit=40', expect.anything());
    expect(screen.getAllByRole('option')).toHaveLength(40);
    expect(screen.getByText('1 variant')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Load more products' }));
    await vi.waitFor(() => expect(screen.getAllByRole('option')).toHaveLength(45));
    expect(screen.queryByRole('button', { name: 'Load more products' })).toBeNull();

    fireEvent.keyDown(field, { key: 'ArrowDown' });
    fireEvent.keyDown(field, { key: 'ArrowDown' });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(picked).toHaveBeenCalledWith({ id: 'p02', name: 'Basmati Rice 2', variantCount: 3 });
    expect(field.value).toBe('');
    expect(document.activeElement).toBe(field);
  });

  it('says so when nothing matches', async () => {
    render(
      <QueryClientProvider client={new QueryClient()}>
        <InventoryProductSearch onProductSelect={() => undefined} />
      </QueryClientProvider>,
    );
    fireEvent.change(screen.getByPlaceholderText('Search product name…'), { target: { value: 'saffron' } });
    await settle();
    expect(await screen.findByText('No products match — try another name')).toBeTruthy();
  });
});
