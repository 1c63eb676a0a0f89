import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  cartonCodeFromPartAndPack,
  cartonsFromPieces,
  normalizePartNumberInput,
  partNumberForVariant,
  splitPartNumberFieldInput,
} from './partNumbers';
import { blankRow, initialProductForm, productCreationRequest, validateProductForm, type ProductFormState } from './productForm';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<typeof import('@/foundation/api')>()), apiFetch }));
const { ProductFormDialog } = await import('./ProductFormDialog');

describe('part numbers and cartons', () => {
  it.each([
    [normalizePartNumberInput(' ab 12--x- '), 'AB12-X'],
    [partNumberForVariant('ab 12', 'aw'), 'AB12-AW'],
    [partNumberForVariant('AB12', 'ab12aw'), 'AB12AW'],
    [partNumberForVariant('', 'aw'), 'AW'],
    [cartonCodeFromPartAndPack('AB12', 12.4), 'AB12-12'],
    [cartonCodeFromPartAndPack('AB12', 0), null],
    [cartonCodeFromPartAndPack('A'.repeat(40), 1e70), null],
  ])('%s is %s', (got, want) => expect(got).toBe(want));

  it('splits a trailing pack off a base and keeps "-0" in it', () => {
    expect(splitPartNumberFieldInput('brk-24')).toEqual({ base: 'BRK', packPcs: 24 });
    expect(splitPartNumberFieldInput('BRK-0')).toEqual({ base: 'BRK-0', packPcs: null });
    expect([cartonsFromPieces(25, 12), cartonsFromPieces(25, 0), cartonsFromPieces(-1, 6)]).toEqual([2, 0, 0]);
  });
});

function form(patch: Partial<ProductFormState>): ProductFormState {
  return { ...initialProductForm({ hasVariants: true, axis: 'size', unit: 'pcs', itemKind: 'PRODUCT' }), name: 'Kurta', ...patch };
}

describe('product form checks and request', () => {
  it.each([
    [form({ name: '  ' }), false, 'Product name is required'],
    [form({ rows: [{ ...blankRow('M'), sellRupees: '100' }, { ...blankRow('m'), sellRupees: '100' }] }), false, '"M" is listed twice at the same price'],
    [form({ rows: [blankRow()] }), true, 'Add at least one size, colour, sell price, or purchase cost — or turn off multiple variants'],
    [form({ rows: [{ ...blankRow(), color: 'Red' }] }), true, null],
  ])('%#: %s', (state, sizeColour, message) => {
    expect(validateProductForm(state, sizeColour)).toBe(message);
  });

  it('sends 9999 and reorder 0 on every variant of a service, and falls back to the product prices', () => {
    const request = productCreationRequest(
      form({ itemKind: 'SERVICE', sellRupees: '250', rows: [{ ...blankRow('S'), quantity: '4' }, { ...blankRow('L'), sellRupees: '300' }] }),
      'staples',
    );
    expect(request.categoryKey).toBe('staples');
    expect(request.variants).toEqual([
      expect.objectContaining({ size: 'S', quantity: 9999, reorderLevel: 0, sellRupees: '250' }),
      expect.objectContaining({ size: 'L', quantity: 9999, reorderLevel: 0, sellRupees: '300' }),
    ]);
  });
});

describe('ProductFormDialog', () => {
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: false });
    apiFetch.mockReset();
  });
  afterEach(() => vi.useRealTimers());

  function open() {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const onCreated = vi.fn();
    const onClose = vi.fn();
    render(
      <QueryClientProvider client={client}>
        <ProductFormDialog open orgId="o1" categories={[]} attributeFields={[]} variantsExpected={false} onClose={onClose} onCreated={onCreated} onViewExisting={() => {}} />
      </QueryClientProvider>,
    );
    return { onCreated, onClose };
  }

  it('asks for similar names once, 400 ms after the last key, and confirms at every save', { timeout: 20_000 }, async () => {
    apiFetch.mockImplementation(async (path: string) =>
      path.includes('/similar') ? [{ productId: 'p1', name: 'Basmati Rice', variantCount: 1, totalQuantity: 3, sellPaise: '14000' }] : { variants: [{}] },
    );
    const { onCreated } = open();
    const name = screen.getAllByPlaceholderText(/^e\.g\. /)[0] as HTMLElement;
    for (const text of ['R', 'Ri', 'Ric', 'Rice']) {
      fireEvent.change(name, { target: { value: text } });
      await act(async () => vi.advanceTimersByTime(100));
    }
    await act(async () => vi.advanceTimersByTimeAsync(400));
    await act(async () => vi.advanceTimersByTimeAsync(50));
    const similarCalls = () => apiFetch.mock.calls.filter(([p]) => String(p).includes('/similar'));
    expect(similarCalls().map(([p]) => p)).toEqual(['/api/v1/shop/products/similar?name=Rice']);
    expect(screen.getByText('Basmati Rice — 1 variant(s)')).toBeTruthy();

    for (let round = 0; round < 2; round += 1) {
      fireEvent.click(screen.getByRole('button', { name: 'Save product' }));
      expect(screen.getByText('Continue and save')).toBeTruthy();
      fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    }
    expect(apiFetch.mock.calls.some(([p]) => p === '/api/v1/shop/products')).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Save product' }));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Continue and save' })));
    expect(onCreated).toHaveBeenCalledWith('Rice', 1);
  });
});
