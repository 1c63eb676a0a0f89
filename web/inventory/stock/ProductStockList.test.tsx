import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '@/foundation/session';
import { readCatalogProduct, type CatalogProduct } from '../records/catalogProduct';
import { ProductStockList } from './ProductStockList';
import { EditVariantDialog } from './StockDialogs';

// jsdom lays nothing out, so the list draws every row.
vi.mock('@tanstack/react-virtual', () => ({
  useVirtualizer: ({ count, estimateSize }: { count: number; estimateSize: (i: number) => number }) => ({
    getTotalSize: () => count * estimateSize(0),
    getVirtualItems: () => Array.from({ length: count }, (_, index) => ({ index, key: index, start: index * estimateSize(0) })),
    measureElement: () => {},
  }),
}));

const labels = { category: (k: string | null) => k ?? 'Uncategorized', subCategory: () => null };

/** The salt as an answer read at 5 gives it: at its reorder level of 5, flagged low. */
function saltAnswer(): CatalogProduct {
  const p = readCatalogProduct({
    id: 'salt',
    name: 'Iodised Salt',
    lowStockCount: 1,
    variants: [{ id: 'salt-1', name: 'Iodised Salt', quantity: 5, reorderLevel: 5, isLowStock: true, sellPaise: '2800' }],
  });
  if (!p) throw new Error('bad fixture');
  return p;
}

function lowMarks() {
  return {
    badge: screen.queryByText('1 low'),
    counter: screen.getByText(/ low stock$/).textContent,
  };
}

describe('low stock on the stock list', () => {
  it('is judged at the stock a row shows: two steps on their way from 5 to 7 are no longer low', () => {
    const { rerender } = render(<ProductStockList products={[saltAnswer()]} categories={[]} labels={labels} onStep={() => {}} />);
    expect(screen.getByTestId('stock-quantity').textContent).toBe('5 pcs');
    expect(lowMarks()).toEqual({ badge: expect.anything(), counter: '1 low stock' });

    rerender(<ProductStockList products={[saltAnswer()]} categories={[]} labels={labels} onStep={() => {}} quantityOf={() => 7} />);
    expect(screen.getByTestId('stock-quantity').textContent).toBe('7 pcs');
    expect(lowMarks()).toEqual({ badge: null, counter: '0 low stock' });
  });
});

/** The input under a field's label. */
const fieldInput = (label: string) => screen.getByText(label).parentElement?.querySelector('input') as HTMLInputElement;

describe('the cost code of "Edit variant"', () => {
  afterEach(() => useAuthStore.setState({ activeOrgSettings: null }));

  it.each([
    ['the chart', { shop: { costCodeTiers: { P: 20, Q: 60 } } }, '55', 'Q'],
    ['no chart', { shop: {} }, '', 'X'],
  ])('"Gen" fills the code from the purchase price typed there and %s', async (_name, settings, cost, code) => {
    useAuthStore.setState({ activeOrgSettings: settings });
    const onSubmit = vi.fn(() => Promise.resolve());
    const product = saltAnswer();
    render(<EditVariantDialog item={product.variants[0]!} product={product} onSubmit={onSubmit} onClose={() => {}} failureText={(_e, f) => f} />);
    fireEvent.change(fieldInput('Purchase price ₹'), { target: { value: cost } });
    fireEvent.change(screen.getByLabelText('Cost code'), { target: { value: 'zz' } });
    fireEvent.click(screen.getByRole('button', { name: 'Gen' }));
    expect((screen.getByLabelText('Cost code') as HTMLInputElement).value).toBe(code);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save variant' })));
    expect(onSubmit).toHaveBeenCalledWith(expect.objectContaining({ costCodeLetter: code }));
  });
});
