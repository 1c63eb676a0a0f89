import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  blankWholesaleRow,
  initialWholesaleCatalog,
  validateWholesaleCatalog,
  wholesaleCatalogRequest,
  withDefaultBox,
  withoutRow,
  type WholesaleCatalogState,
  type WholesaleRow,
} from './wholesaleCatalog';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<typeof import('@/foundation/api')>()), apiFetch }));
const { WholesaleCatalogDialog } = await import('./WholesaleCatalogDialog');

function row(patch: Partial<WholesaleRow>): WholesaleRow {
  return { ...blankWholesaleRow(), ...patch };
}

function catalog(patch: Partial<WholesaleCatalogState>): WholesaleCatalogState {
  return { ...initialWholesaleCatalog('brakes'), name: 'Brake shoe', ...patch };
}

describe('wholesale catalogue checks', () => {
  it.each([
    [catalog({ name: ' ' }), 'Product name is required (e.g. Brake pad set)'],
    [catalog({}), 'Add at least one colour / variant row with part no. and MRP'],
    [catalog({ rows: [row({ name: 'Black', mrpRupees: '40' })] }), 'Each variant needs a part number (suffix or full code in the Part no. column)'],
    [catalog({ base: 'BRK', rows: [row({ name: 'Black' })] }), 'MRP per piece is required for "Black"'],
    // A blank box is the default one: 10 and "10" are the same packing.
    [catalog({ base: 'BRK', rows: [row({ suffix: 'A', mrpRupees: '40' }), row({ suffix: 'A', box: '10', mrpRupees: '45' })] }), 'Duplicate part + box packing: BRK-A · 10 pcs'],
    [catalog({ base: 'BRK', rows: [row({ suffix: 'A', mrpRupees: '40' }), row({ suffix: 'A', box: '12', mrpRupees: '45' })] }), null],
  ])('%#', (state, message) => {
    expect(validateWholesaleCatalog(state, 'Brake pad set')).toBe(message);
  });

  it('moves a box preset onto the rows at the old default and keeps the last row', () => {
    const state = catalog({ rows: [row({ box: '' }), row({ box: '10' }), row({ box: '6' })] });
    expect(withDefaultBox(state, 24).rows.map((r) => r.box)).toEqual(['24', '24', '6']);
    const one = catalog({ rows: [row({})] });
    expect(withoutRow(one, one.rows[0]!.rowId).rows).toHaveLength(1);
  });

  it('sends each row as a box of its part, scanned by its carton code, with stock only when tracked', () => {
    const state = catalog({
      base: 'BRK',
      brand: 'Torq',
      rows: [row({ name: 'Black', suffix: 'bk', mrpRupees: '40', stock: '30' }), row({ name: 'Red', suffix: 'BRK-RD', box: '12', mrpRupees: '45' }), row({})],
    });
    const request = wholesaleCatalogRequest(state);
    expect(request).toMatchObject({
      itemKind: 'PRODUCT',
      unit: 'pcs',
      hasVariants: true,
      variantAxis: 'colour',
      attributes: { partNumber: 'BRK', defaultPackPcs: '10' },
      discountKind: null,
      defaultGstRatePercent: null,
      autoBarcode: false,
    });
    expect(request.variants).toEqual([
      expect.objectContaining({ variantLabel: 'Black', barcode: 'BRK-BK-10', quantity: 0, reorderLevel: 0, sellRupees: '40', attributes: { packPcs: '10', partNumber: 'BRK-BK', partNumberSuffix: 'BK' } }),
      expect.objectContaining({ variantLabel: 'Red', barcode: 'BRK-RD-12', attributes: { packPcs: '12', partNumber: 'BRK-RD', partNumberSuffix: 'BRK-RD' } }),
    ]);
    const tracked = wholesaleCatalogRequest({ ...state, trackStock: true });
    expect((tracked.variants as { quantity: number }[]).map((v) => v.quantity)).toEqual([30, 0]);
  });
});

describe('WholesaleCatalogDialog', () => {
  beforeEach(() => apiFetch.mockReset());

  it('shows each row\'s part and scan code, refuses a bad entry unsent and saves a good one', async () => {
    apiFetch.mockResolvedValue({ variants: [{}, {}] });
    const onSaved = vi.fn();
    const onClose = vi.fn();
    render(<WholesaleCatalogDialog categories={[{ key: 'brakes', label: 'Brakes', subcategories: [], isCustom: false }]} sectors={['AUTOMOTIVE']} onClose={onClose} onSaved={onSaved} />);
    fireEvent.change(screen.getByPlaceholderText(/^e\.g\. /), { target: { value: 'Brake shoe' } });
    fireEvent.change(screen.getByLabelText('Colour / variant 1'), { target: { value: 'Black' } });
    fireEvent.change(screen.getByLabelText('Part no. 1'), { target: { value: 'brk-bk!' } });
    expect(screen.getAllByTestId('wholesale-row-code')[0]?.textContent).toBe('BRK-BK · scan BRK-BK-10');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save to catalog' })));
    expect(screen.getByRole('alert').textContent).toBe('MRP per piece is required for "Black"');
    expect(apiFetch).not.toHaveBeenCalled();

    fireEvent.change(screen.getByLabelText('MRP 1'), { target: { value: '40' } });
    fireEvent.change(screen.getByLabelText('Part no. 2'), { target: { value: 'BRK-RD' } });
    fireEvent.change(screen.getByLabelText('MRP 2'), { target: { value: '45' } });
    fireEvent.click(screen.getByRole('button', { name: 'Box 12' }));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save to catalog' })));
    const body = JSON.parse(String(apiFetch.mock.calls[0]?.[1]?.body)) as { categoryKey: string; variants: { barcode: string }[] };
    expect(body.categoryKey).toBe('brakes');
    expect(body.variants.map((v) => v.barcode)).toEqual(['BRK-BK-12', 'BRK-RD-12']);
    expect(onSaved).toHaveBeenCalledWith('Saved "Brake shoe" with 2 variant(s) to the catalog — ready for manufacturing labels.');
    expect(onClose).toHaveBeenCalled();
  });
});
