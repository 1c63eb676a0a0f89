import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { readInventoryItem, type InventoryItem } from '../records/inventoryItem';
import { VARIANT_SERVER_SEARCH_DELAY_MS, VariantSearchPicker } from './VariantSearchPicker';
import { variantSelectOptionText } from './variantOption';

// jsdom lays nothing out, so the list draws every row.
vi.mock('@tanstack/react-virtual', () => ({
  useVirtualizer: ({ count, estimateSize }: { count: number; estimateSize: () => number }) => ({
    getTotalSize: () => count * estimateSize(),
    getVirtualItems: () => Array.from({ length: count }, (_, index) => ({ index, key: index, start: index * estimateSize() })),
  }),
}));

function item(id: string, fields: Record<string, unknown>): InventoryItem {
  const row = readInventoryItem({ id, name: id, quantity: 5, ...fields });
  if (!row) throw new Error('bad fixture');
  return row;
}

const SAREE = item('saree', { name: 'Silk Saree', sellPaise: '125000' });
const SOAP = item('soap', { name: 'Soap', sellPaise: '9900' });

function typeInto(text: string) {
  fireEvent.change(screen.getByRole('combobox'), { target: { value: text } });
}

const names = () => screen.queryAllByRole('option').map((o) => o.textContent);

describe('VariantSearchPicker over loaded variants', () => {
  it.each(['₹1,250', '1250'])('finds the variant priced 1,250 rupees when typed as %s', (query) => {
    render(<VariantSearchPicker options={[SOAP, SAREE]} onSelect={() => {}} />);
    typeInto(query);
    expect(names()).toHaveLength(1);
    expect(names()[0]).toContain('Silk Saree');
  });

  it('lists everything cheapest first without a query, and nothing when a query is required', () => {
    const { unmount } = render(<VariantSearchPicker options={[SAREE, SOAP]} onSelect={() => {}} />);
    expect(names()[0]).toContain('Soap');
    unmount();
    render(<VariantSearchPicker options={[SAREE, SOAP]} onSelect={() => {}} requireQuery />);
    expect(names()).toHaveLength(0);
    typeInto('s');
    expect(names()).toHaveLength(2);
  });

  it.each([
    [0, 'Out of stock', false],
    [9999, '∞', true],
  ])('an only match at stock %s shows "%s"; Enter takes it: %s', (quantity, shown, taken) => {
    const onSelect = vi.fn();
    render(<VariantSearchPicker options={[item('x', { name: 'Chai', quantity, sellPaise: '1000' })]} onSelect={onSelect} />);
    typeInto('chai');
    expect(screen.getByRole('option').textContent).toContain(shown);
    fireEvent.keyDown(screen.getByRole('combobox'), { key: 'Enter' });
    expect(onSelect).toHaveBeenCalledTimes(taken ? 1 : 0);
    if (taken) expect((screen.getByRole('combobox') as HTMLInputElement).value).toBe('');
  });
});

describe('VariantSearchPicker on the cloud', () => {
  afterEach(() => vi.useRealTimers());

  it('asks once after the typing stops and ignores an answer to an older query', async () => {
    vi.useFakeTimers();
    const answers: Record<string, (rows: InventoryItem[]) => void> = {};
    const search = vi.fn((q: string) => new Promise<InventoryItem[]>((resolve) => (answers[q] = resolve)));
    render(<VariantSearchPicker search={search} onSelect={() => {}} />);
    typeInto('ri');
    await act(async () => vi.advanceTimersByTime(100));
    typeInto('ric');
    await act(async () => vi.advanceTimersByTime(VARIANT_SERVER_SEARCH_DELAY_MS));
    expect(search.mock.calls).toEqual([['ric']]);
    expect(screen.getByText('Searching…')).toBeTruthy();
    typeInto('ri');
    await act(async () => vi.advanceTimersByTime(VARIANT_SERVER_SEARCH_DELAY_MS));
    typeInto('rice');
    await act(async () => answers.ri?.([SOAP]));
    expect(names()).toHaveLength(0);
    await act(async () => vi.advanceTimersByTime(VARIANT_SERVER_SEARCH_DELAY_MS));
    await act(async () => answers.rice?.([item('rice', { name: 'Rice', sellPaise: '5000' })]));
    expect(names()[0]).toContain('Rice');
  });
});

describe('VariantSelect option text', () => {
  it('reads name, barcode, cost, price and stock', () => {
    const v = item('k', { name: 'Kurta', barcode: '890123', sellPaise: '25000', costPaise: '10000' });
    expect(variantSelectOptionText(v, { showCost: true })).toBe('Kurta · 890123 — cost ₹100 — ₹250 (5 pcs)');
    expect(variantSelectOptionText(v, { showPrice: false, showStock: false })).toBe('Kurta · 890123');
  });
});
