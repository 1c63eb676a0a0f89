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
import { useAuthStore } from '@/foundation/session';
import { readInventoryItems } from '../records/inventoryItem';
import {
  blankRow,
  generatedRowCostCode,
  initialProductForm,
  packMrpPaise,
  productCreationRequest,
  recipeIngredientOptions,
  shownRowNet,
  validateProductForm,
  withRowDiscount,
  withRowMrp,
  withRowNet,
  type ProductFormState,
} from './productForm';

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

describe('"Net ₹", "Disc %" and "Code" of a variant row', () => {
  const none = { discountKind: null, discountValue: '', gstRatePercent: null };
  const row = { ...blankRow('M'), sellRupees: '250' };

  it('keeps the percentage and the net in step with the MRP', () => {
    // A net typed against a known MRP sets the percentage; the shown net is the typed one.
    const netted = withRowNet(row, '200', '');
    expect(netted).toMatchObject({ discountValue: '20', netRupees: '200' });
    expect(shownRowNet(netted, '', none)).toBe('200');
    // A new MRP with a net typed recomputes the percentage; "Disc %" typed drops the net.
    expect(withRowMrp(netted, '400')).toMatchObject({ sellRupees: '400', discountValue: '50', netRupees: '200' });
    const byPercent = withRowDiscount(netted, '12.5');
    expect(byPercent).toMatchObject({ discountValue: '12.5', netRupees: '' });
    expect(shownRowNet(byPercent, '', none)).toBe('218.75');
    // Clearing the net keeps the percentage; an MRP typed without a net leaves no net.
    expect(withRowNet(netted, '', '')).toMatchObject({ discountValue: '20', netRupees: '' });
    expect(withRowMrp({ ...row, netRupees: '' }, '300')).toMatchObject({ netRupees: '', discountValue: '' });
  });

  it.each([
    ['no MRP anywhere: the net is kept, the percentage stays', { ...blankRow('M'), discountValue: '5' }, '', '90', { netRupees: '90', discountValue: '5' }],
    ['the product\'s sell price stands in for a blank MRP', blankRow('M'), '100', '90', { netRupees: '90', discountValue: '10' }],
    ['a net above the MRP is no discount', row, '', '300', { discountValue: '0' }],
  ])('%s', (_name, start, productSell, net, expected) => {
    expect(withRowNet(start, net, productSell)).toMatchObject(expected);
  });

  it('shows the net of the product discount where the row has none, and nothing without an MRP', () => {
    expect(shownRowNet(row, '', { discountKind: 'FIXED', discountValue: '30', gstRatePercent: null })).toBe('220');
    expect(shownRowNet(blankRow('M'), '', none)).toBe('');
    expect(shownRowNet({ ...row, discountValue: '150' }, '', none)).toBe('0');
  });

  it('"Gen" reads the row cost, else the product cost, on the chart when set, else the automatic code', () => {
    expect(generatedRowCostCode({ ...row, costRupees: '98' }, '', { A: 50, B: 100 })).toBe('B');
    expect(generatedRowCostCode(row, '55', { A: 50, B: 100 })).toBe('A');
    expect(generatedRowCostCode(row, '', null)).toBe('X');
    expect(generatedRowCostCode({ ...row, costRupees: '100' }, '', null)).toMatch(/^[A-Z]{3}$/);
  });

  it('sends each row\'s code, the extra details as attributes and the expiry date on every variant', () => {
    const state = form({
      rows: [{ ...row, costCodeLetter: 'ab' }, { ...blankRow('L'), sellRupees: '300' }],
      extra: { weight: ' 500 g ', batch: '', expiryDate: '2027-01-01' },
      expiryDate: '2027-03-31',
    });
    const request = productCreationRequest(state, null, ['weight', 'batch', 'expiryDate']);
    expect(request.attributes).toEqual({ weight: '500 g' });
    expect(request.variants).toEqual([
      expect.objectContaining({ size: 'M', costCodeLetter: 'AB', expiryDate: '2027-03-31' }),
      expect.objectContaining({ size: 'L', costCodeLetter: null, expiryDate: '2027-03-31' }),
    ]);
    // Sectors without an expiry field send none, whatever the form holds.
    const plain = productCreationRequest({ ...state, hasVariants: false }, null, ['weight']);
    expect(plain.variants).toEqual([expect.not.objectContaining({ expiryDate: expect.anything() })]);
  });
});

describe('recipe of a menu item', () => {
  it('keeps the rows naming an item and a quantity above 0, and only for a menu item', () => {
    const recipe = [
      { rowId: 'a', inventoryItemId: 'rice', name: 'Basmati rice', qtyPerServe: '0.25' },
      { rowId: 'b', inventoryItemId: null, name: null, qtyPerServe: '1' },
      { rowId: 'c', inventoryItemId: 'ghee', name: null, qtyPerServe: '0' },
    ];
    const menu = productCreationRequest(form({ itemKind: 'MENU_ITEM', hasVariants: false, recipe }), null);
    expect(JSON.parse((menu.attributes as { recipeJson: string }).recipeJson)).toEqual([{ inventoryItemId: 'rice', qtyPerServe: 0.25, name: 'Basmati rice' }]);
    const none = productCreationRequest(form({ itemKind: 'MENU_ITEM', hasVariants: false, recipe: [recipe[1]!] }), null);
    expect(none.attributes).toEqual({});
    const product = productCreationRequest(form({ itemKind: 'PRODUCT', hasVariants: false, recipe }), null);
    expect(product.attributes).toEqual({});
  });

  it('offers stocked goods and raw items as ingredients, not other dishes', () => {
    const items = readInventoryItems([
      { id: 'rice', name: 'Rice', product: { id: 'p1', name: 'Rice', itemKind: 'PRODUCT' } },
      { id: 'paneer', name: 'Paneer', product: { id: 'p2', name: 'Paneer', itemKind: 'MENU_ITEM', categoryKey: 'raw' } },
      { id: 'thali', name: 'Thali', product: { id: 'p3', name: 'Thali', itemKind: 'MENU_ITEM', categoryKey: 'mains' } },
    ]);
    expect(recipeIngredientOptions(items).map((i) => i.id)).toEqual(['rice', 'paneer']);
  });
});

describe('wholesale mode', () => {
  function wholesale(patch: Partial<ProductFormState>): ProductFormState {
    return { ...initialProductForm({ hasVariants: false, axis: 'size', unit: 'pcs', itemKind: 'PRODUCT', wholesale: true }), name: 'Brake pad', ...patch };
  }

  it('starts with variants named as such, and sends carton codes, packs, parts and pieces', () => {
    const start = wholesale({});
    expect(start).toMatchObject({ hasVariants: true, variantAxis: 'Variant', packPcs: '10' });
    const request = productCreationRequest(
      wholesale({
        basePart: 'BRK',
        rows: [
          { ...blankRow('Front'), partNumberSuffix: 'f', packPcs: '12', stockReceiveMode: 'cartons', cartonCount: '3', sellRupees: '40' },
          { ...blankRow(), packPcs: '', quantity: '7', sellRupees: '45' },
        ],
      }),
      null,
    );
    expect(request).toMatchObject({ autoBarcode: false, attributes: { partNumber: 'BRK', defaultPackPcs: '10', totalPieces: '43' } });
    expect(request.variants).toEqual([
      expect.objectContaining({ size: null, color: null, variantLabel: 'Front', barcode: 'BRK-F-12', quantity: 36, attributes: { packPcs: '12', partNumber: 'BRK-F', partNumberSuffix: 'F' } }),
      expect.objectContaining({ variantLabel: '10 pcs pack', barcode: 'BRK-10', quantity: 7, attributes: { packPcs: '10', partNumber: 'BRK' } }),
    ]);
    // Without variants: the carton code of the base and the pieces per carton, stock typed as cartons.
    const single = productCreationRequest(wholesale({ hasVariants: false, basePart: 'BRK', packPcs: '24', totalMode: 'cartons', stockQuantity: '2' }), null);
    expect(single.variants).toEqual([expect.objectContaining({ barcode: 'BRK-24', quantity: 48 })]);
  });

  it.each([
    [[{ partNumberSuffix: 'A', packPcs: '12' }, { partNumberSuffix: 'A', packPcs: '12', sellRupees: '9' }], 'Carton code BRK-A-12 is used more than once — each pack size needs a unique part number or a different pcs per carton'],
    [[{ partNumberSuffix: 'A', packPcs: '6' }, { partNumberSuffix: 'B', packPcs: '6' }], null],
  ])('%#', (rows, message) => {
    expect(validateProductForm(wholesale({ basePart: 'BRK', rows: rows.map((r) => ({ ...blankRow(), ...r })) }), false)).toBe(message);
  });

  it('refuses one part in one pack twice when no carton codes are made, and lets packs without a part be', () => {
    const rows = [{ ...blankRow('a'), partNumberSuffix: 'X', packPcs: '6' }, { ...blankRow('b'), partNumberSuffix: 'X', packPcs: '6' }];
    expect(validateProductForm(wholesale({ rows }), false)).toBe('Part X with 6 pcs pack is listed twice — change the suffix or pack size.');
    const unnamed = [{ ...blankRow('a'), packPcs: '6' }, { ...blankRow('b'), packPcs: '6' }];
    expect(validateProductForm(wholesale({ rows: unnamed }), false)).toBeNull();
  });

  it('prices a pack from the MRP per piece', () => {
    expect([packMrpPaise('12.345', 12), packMrpPaise('', 12)]).toEqual([14814n, null]);
  });
});

describe('ProductFormDialog', () => {
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: false });
    apiFetch.mockReset();
  });
  afterEach(() => {
    vi.useRealTimers();
    useAuthStore.setState({ activeOrgSettings: null });
  });

  function open(opts: { variants?: boolean; attributeFields?: string[]; sectors?: string[] } = {}) {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const onCreated = vi.fn();
    const onClose = vi.fn();
    render(
      <QueryClientProvider client={client}>
        <ProductFormDialog
          open
          orgId="o1"
          categories={[]}
          attributeFields={opts.attributeFields ?? []}
          sectors={opts.sectors}
          variantsExpected={opts.variants ?? false}
          onClose={onClose}
          onCreated={onCreated}
          onViewExisting={() => {}}
        />
      </QueryClientProvider>,
    );
    return { onCreated, onClose };
  }

  it('shows "Code" with "Gen" only while cost codes print on labels, and "Extra details" for the sectors\' fields', async () => {
    useAuthStore.setState({ activeOrgSettings: { shop: { showCostCodeOnLabel: true, costCodeTiers: { K: 80 } } } });
    open({ variants: true, attributeFields: ['weight', 'expiryDate', 'brand'] });
    expect(screen.getAllByRole('columnheader').map((h) => h.textContent)).toEqual(['Variant', 'Stock', 'MRP ₹', 'Disc %', 'Net ₹', 'Cost ₹', 'Code', 'Barcode', '']);
    fireEvent.change(screen.getByLabelText('MRP 1'), { target: { value: '100' } });
    fireEvent.change(screen.getByLabelText('Net 1'), { target: { value: '90' } });
    expect((screen.getByLabelText('Disc 1') as HTMLInputElement).value).toBe('10');
    fireEvent.change(screen.getByLabelText('Cost 1'), { target: { value: '78' } });
    fireEvent.click(screen.getByRole('button', { name: 'Gen 1' }));
    expect((screen.getByLabelText('Code 1') as HTMLInputElement).value).toBe('K');
    expect(screen.getByText('Extra details')).toBeTruthy();
    expect(screen.getByText('Weight')).toBeTruthy();
    expect(screen.getByText('Expiry date')).toBeTruthy();
    expect(screen.queryByText('Brand')).toBeNull();
  });

  it('opens in wholesale mode for part-numbered trades: a base typed with "-24" sets the pack, and rows show their carton codes', () => {
    useAuthStore.setState({ activeOrgSettings: { shop: {} } });
    open({ attributeFields: ['brand', 'partNumber', 'size'] });
    expect(screen.getByText('One product name; each variant can have its own part suffix, pack size, stock, and carton scan code.')).toBeTruthy();
    fireEvent.change(screen.getByText('Base part number').parentElement!.querySelector('input')!, { target: { value: 'brk-24' } });
    expect((screen.getByLabelText('Pack 1') as HTMLInputElement).value).toBe('24');
    fireEvent.change(screen.getByLabelText('Part suffix 1'), { target: { value: 'f!' } });
    fireEvent.change(screen.getByLabelText('Stock 1 as'), { target: { value: 'cartons' } });
    fireEvent.change(screen.getByLabelText('Stock 1'), { target: { value: '2' } });
    expect((screen.getByLabelText('Carton code 1') as HTMLInputElement).value).toBe('BRK-F-24');
    expect(screen.getByTestId('carton-code-preview').textContent).toBe('BRK-F-24BRK-F24 pcs pack2 carton(s) (48 pcs)');
    fireEvent.click(screen.getByRole('button', { name: '12 pcs' }));
    expect(screen.getAllByTestId('wholesale-variant-card')).toHaveLength(2);
    expect(screen.getByText('2 variant(s) · 48 pcs total · carton codes from part + pack size', { exact: false })).toBeTruthy();
  });

  it('shows "Recipe (per serve)" for a menu item of a kitchen that uses recipes, and asks for the ingredients', async () => {
    apiFetch.mockResolvedValue([]);
    open({ sectors: ['RESTAURANT'] });
    await act(async () => vi.advanceTimersByTimeAsync(10));
    expect(screen.getByText('Recipe (per serve)')).toBeTruthy();
    expect(apiFetch.mock.calls.map(([p]) => p)).toContain('/api/v1/shop/inventory');
    fireEvent.click(screen.getByRole('button', { name: 'Add ingredient' }));
    expect((screen.getByLabelText('Qty / serve 1') as HTMLInputElement).value).toBe('1');
  });

  it('leaves "Code" out when the shop prints no cost codes', () => {
    useAuthStore.setState({ activeOrgSettings: { shop: {} } });
    open({ variants: true });
    expect(screen.queryByRole('columnheader', { name: 'Code' })).toBeNull();
    expect(screen.queryByText('Extra details')).toBeNull();
  });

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
