import '@/foundation/ui/domShims.testkit';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClientError } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { ToastProvider } from '@/foundation/ui';
import { readInventoryItem, type InventoryItem } from '../records/inventoryItem';
import {
  addVariantToRows,
  batchSummaryText,
  canPrintBatch,
  copiesFromInput,
  emptyBatchRow,
  initialRowsFromLines,
  rowForVariant,
} from './batchRows';
import { previewBarWidth } from './BarcodeLabelPreview';
import { BARCODE_LABEL_SETTINGS_STORAGE_KEY, buildBarcodeLabelData, resolveEffectiveBarcodeLabelSettings } from './labelContent';
import { enabledFieldsText } from './ShopBarcodeLabelSettingsPopover';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<typeof import('@/foundation/api')>()), apiFetch }));
const printer = vi.hoisted(() => ({ printLabelBatch: vi.fn(), printLabelSheet: vi.fn(), downloadLabelSheet: vi.fn() }));
vi.mock('@/printing/labels/printLabels', () => ({ printLabelBatch: printer.printLabelBatch, printLabelSheet: printer.printLabelSheet }));
vi.mock('@/printing/labels/labelSheetHtml', async (original) => ({
  ...(await original<typeof import('@/printing/labels/labelSheetHtml')>()),
  downloadLabelSheet: printer.downloadLabelSheet,
}));
const { BarcodePrintDialog } = await import('./BarcodePrintDialog');
const { LabelCopiesActions } = await import('./LabelCopiesActions');
const { VariantLabelDialog } = await import('./VariantLabelDialog');

function variant(id: string, fields: Record<string, unknown>): InventoryItem {
  const row = readInventoryItem({ id, name: id, quantity: 5, unit: 'pcs', ...fields });
  if (!row) throw new Error('bad fixture');
  return row;
}

const TEE = variant('tee-m', { name: 'Cotton Tee', size: 'M', barcode: '8901234567890', sellPaise: '125000', productId: 'tee' });
const CAP = variant('cap', { name: 'Cap', barcode: 'CAP01', sellPaise: '19900', productId: 'cap' });
const BARE = variant('bare', { name: 'Loose Dal', sellPaise: '9000', productId: 'dal' });
const BRANDING = { shopName: 'Sharma Stores', brandName: 'Sharma Stores', logoUrl: null };
const ORG = { shop: { productPriceLabelMode: 'rate' } };

describe('batch rows', () => {
  it('adds a scanned variant: the same one three times makes one row of 3, never above 500', () => {
    let rows = [emptyBatchRow()];
    for (let i = 0; i < 3; i += 1) rows = addVariantToRows(rows, TEE);
    expect(rows.map((r) => [r.variant?.id, r.copies])).toEqual([['tee-m', 3]]);
    rows = addVariantToRows(rows, CAP);
    expect(rows.map((r) => [r.variant?.id, r.copies])).toEqual([['tee-m', 3], ['cap', 1]]);
    expect(addVariantToRows([{ ...rowForVariant(CAP, 500) }], CAP)[0]?.copies).toBe(500);
  });

  it.each([
    ['0', 1],
    ['900', 500],
    ['2.6', 3],
    ['', null],
    ['  ', null],
  ])('copies typed as %j hold %s', (typed, held) => expect(copiesFromInput(typed)).toBe(held));

  it.each([
    ['nothing chosen', [emptyBatchRow()], false, false, 'Add rows above'],
    ['two rows of 3 and 2', [rowForVariant(TEE, 3), rowForVariant(CAP, 2)], false, true, '5 label(s) across 2 item(s)'],
    ['a row without copies', [rowForVariant(TEE, 3), { ...rowForVariant(CAP, 1), copies: null }], false, false, '3 label(s) across 1 item(s)'],
    ['a variant without a barcode', [rowForVariant(TEE, 1), rowForVariant(BARE, 1)], false, false, '2 label(s) across 2 item(s)'],
    ['a product without its variant', [rowForVariant(TEE, 1), { ...emptyBatchRow(), productId: 'cap' }], false, false, '1 label(s) across 1 item(s)'],
    ['while printing', [rowForVariant(TEE, 1)], true, false, '1 label(s) across 1 item(s)'],
  ])('%s: printable %s, summary', (_name, rows, busy, printable, summary) => {
    expect(canPrintBatch(rows, busy)).toBe(printable);
    expect(batchSummaryText(rows)).toBe(summary);
  });

  it('takes a purchase voucher\'s stock lines with their quantities rounded, at least 1', () => {
    expect(
      initialRowsFromLines([
        { inventoryItemId: 'a', quantity: '2.6' },
        { inventoryItemId: null, quantity: 4 },
        { inventoryItemId: 'b', quantity: 0.2 },
        { inventoryItemId: 'c', quantity: 12 },
      ]),
    ).toEqual([
      { inventoryItemId: 'a', copies: 3 },
      { inventoryItemId: 'b', copies: 1 },
      { inventoryItemId: 'c', copies: 12 },
    ]);
  });

  it('narrows the preview bars for longer codes and counts only the offered switches', () => {
    expect(['ABCD1234', '890123456789', '8901234567890'].map((c) => previewBarWidth('small', c))).toEqual([2.1, 1.85, 1.55]);
    expect(['ABCD1234', '890123456789', '8901234567890'].map((c) => previewBarWidth('full', c))).toEqual([2, 1.75, 1.6]);
    const settings = resolveEffectiveBarcodeLabelSettings(null);
    // The small defaults: shop, product, size and price (the logo is not offered there).
    expect(enabledFieldsText('small', { ...settings, small: { ...settings.small, showLogo: true } })).toBe('4 field(s) enabled for small labels.');
    expect(enabledFieldsText('full', settings)).toBe('10 field(s) enabled for full labels.');
  });
});

function wrap(ui: ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <ToastProvider>{ui}</ToastProvider>
    </QueryClientProvider>,
  );
}

const notFound = () => new ApiClientError(404, 'NOT_FOUND', 'Not here');

function answerLookups(path: string) {
  if (path.startsWith('/api/v1/shop/inventory/lookup?barcode=')) {
    const code = decodeURIComponent(path.split('=')[1] ?? '');
    const found = [TEE, CAP].find((v) => v.barcode === code);
    if (!found) throw notFound();
    return { ...found, sellPaise: found.sellPaise?.toString() };
  }
  if (path.startsWith('/api/v1/shop/picker/products')) return { items: [], nextCursor: null, hasMore: false };
  return [];
}

async function scan(code: string) {
  const box = screen.getByPlaceholderText('Scan or type barcode');
  fireEvent.change(box, { target: { value: code } });
  await act(async () => {
    fireEvent.keyDown(box, { key: 'Enter' });
  });
}

describe('BarcodePrintDialog', () => {
  beforeEach(() => {
    apiFetch.mockReset();
    printer.printLabelBatch.mockReset();
    localStorage.clear();
    useAuthStore.setState({ activeOrganizationId: 'o1', role: 'OWNER', activeOrgSettings: ORG });
  });
  afterEach(() => useAuthStore.setState({ activeOrganizationId: null, role: null, activeOrgSettings: null }));

  it('scans one code three times and another twice, then prints 5 labels across 2 items with the chosen fields', async () => {
    apiFetch.mockImplementation(async (path: string) => answerLookups(path));
    printer.printLabelBatch.mockResolvedValue({ ok: true, channel: 'direct', copies: 5 });
    const onClose = vi.fn();
    wrap(<BarcodePrintDialog branding={BRANDING} orgSettings={ORG} onClose={onClose} />);
    const print = () => screen.getByRole('button', { name: 'Print' }) as HTMLButtonElement;
    expect(print().disabled).toBe(true);
    expect(screen.getByTestId('label-summary').textContent).toBe('Add rows above');
    for (const code of ['8901234567890', '8901234567890', '8901234567890', 'cap01', 'CAP01']) await scan(code);
    expect(screen.getAllByTestId('label-row')).toHaveLength(2);
    expect(screen.getAllByRole('spinbutton', { name: 'Copies' }).map((b) => (b as HTMLInputElement).value)).toEqual(['3', '2']);
    expect(screen.getByTestId('label-summary').textContent).toBe('5 label(s) across 2 item(s)');

    await scan('0000');
    expect(screen.getByRole('alert').textContent).toBe('No product for this barcode');

    // The fields: the price switched off on the small label, kept on this device at once.
    fireEvent.click(screen.getByTestId('label-fields-trigger'));
    const fields = await screen.findByTestId('label-fields');
    expect(within(fields).getByText('Small label fields')).toBeTruthy();
    expect(within(fields).getByText('Choose what prints on each shelf sticker. The barcode image always prints.')).toBeTruthy();
    expect(within(fields).getAllByRole('checkbox').map((c) => c.parentElement?.textContent)).toEqual([
      'Shop name', 'Product name', 'Size', 'Color', 'Variant', 'SKU', 'Price', 'Barcode number', 'Unit',
    ]);
    fireEvent.click(within(fields).getByLabelText('Price'));
    expect(within(fields).getByText('3 field(s) enabled for small labels.')).toBeTruthy();
    expect(JSON.parse(localStorage.getItem(BARCODE_LABEL_SETTINGS_STORAGE_KEY) ?? '{}').small.showPrice).toBe(false);
    expect(within(fields).getByTestId('label-preview').textContent).toContain('Cotton Tee');

    await act(async () => fireEvent.click(print()));
    expect(printer.printLabelBatch).toHaveBeenCalledTimes(1);
    const [size, items, orgSettings] = printer.printLabelBatch.mock.calls[0] as [string, { copies: number; data: ReturnType<typeof buildBarcodeLabelData> }[], unknown];
    expect(size).toBe('small');
    expect(orgSettings).toBe(ORG);
    expect(items.map((i) => [i.copies, i.data.barcode, i.data.priceLabel, i.data.fields.showPrice, i.data.branding.shopName])).toEqual([
      [3, '8901234567890', 'Rate Rs.1,250/-', false, 'Sharma Stores'],
      [2, 'CAP01', 'Rate Rs.199/-', false, 'Sharma Stores'],
    ]);
    expect(await screen.findByText('Labels sent to printer')).toBeTruthy();
    expect(screen.getByText('5 labels across 2 items.')).toBeTruthy();
    expect(onClose).toHaveBeenCalled();
  });

  it('keeps typed copies within 1..500 and leaves the row without copies while the box is empty', async () => {
    apiFetch.mockImplementation(async (path: string) => answerLookups(path));
    wrap(<BarcodePrintDialog branding={BRANDING} orgSettings={ORG} onClose={() => {}} />);
    await scan('CAP01');
    const box = screen.getByRole('spinbutton', { name: 'Copies' }) as HTMLInputElement;
    fireEvent.change(box, { target: { value: '900' } });
    expect(box.value).toBe('500');
    fireEvent.change(box, { target: { value: '0' } });
    expect(box.value).toBe('1');
    fireEvent.change(box, { target: { value: '' } });
    expect((screen.getByRole('button', { name: 'Print' }) as HTMLButtonElement).disabled).toBe(true);
    // The last row cannot be removed.
    expect((screen.getByRole('button', { name: 'Remove row' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('loads a voucher\'s lines, says so meanwhile, and shows the printer\'s failure', async () => {
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    apiFetch.mockImplementation(async (path: string) => {
      if (path === '/api/v1/shop/picker/variants/tee-m') {
        await gate;
        return { productId: 'tee', variant: { ...TEE, sellPaise: '125000' } };
      }
      if (path === '/api/v1/shop/picker/variants/gone') throw notFound();
      return answerLookups(path);
    });
    printer.printLabelBatch.mockRejectedValue(new Error('Label printer is offline'));
    wrap(<BarcodePrintDialog branding={BRANDING} orgSettings={ORG} initialRows={[{ inventoryItemId: 'tee-m', copies: 4 }, { inventoryItemId: 'gone', copies: 2 }]} onClose={() => {}} />);
    expect(screen.getByText('Loading selected items…')).toBeTruthy();
    await act(async () => release());
    await waitFor(() => expect(screen.queryByText('Loading selected items…')).toBeNull());
    expect(screen.getAllByRole('spinbutton', { name: 'Copies' }).map((b) => (b as HTMLInputElement).value)).toEqual(['4']);
    expect(screen.getByTestId('label-row-hint').textContent).toContain('Cotton Tee');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Print' })));
    expect(await screen.findByText('Print failed')).toBeTruthy();
    expect(screen.getByText('Label printer is offline')).toBeTruthy();
  });

  it('leaves one empty row when no line loads, and saves the switches as the shop\'s default', async () => {
    apiFetch.mockImplementation(async (path: string, init?: { method?: string; body?: string }) => {
      if (path.startsWith('/api/v1/shop/picker/variants/')) throw notFound();
      if (path === '/api/v1/organizations' && init?.method === 'PATCH') return { settings: { shop: { ...JSON.parse(init.body ?? '{}').settings.shop, productPriceLabelMode: 'rate' } } };
      return answerLookups(path);
    });
    wrap(<BarcodePrintDialog branding={BRANDING} orgSettings={ORG} initialRows={[{ inventoryItemId: 'x', copies: 1 }]} onClose={() => {}} />);
    await waitFor(() => expect(screen.getAllByTestId('label-row')).toHaveLength(1));
    expect(screen.queryByTestId('label-row-hint')).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save as shop default' })));
    const patch = apiFetch.mock.calls.find(([p, i]) => p === '/api/v1/organizations' && i?.method === 'PATCH');
    expect(JSON.parse(patch?.[1].body).settings.shop.barcodeLabel.small.showShopName).toBe(true);
    expect(await screen.findByText('Label defaults saved')).toBeTruthy();
    expect((useAuthStore.getState().activeOrgSettings as { shop: { barcodeLabel?: unknown } }).shop.barcodeLabel).toBeTruthy();
  });

  it('offers no default saving without the right to manage the organisation', () => {
    useAuthStore.setState({ role: 'CASHIER' });
    apiFetch.mockImplementation(async (path: string) => answerLookups(path));
    wrap(<BarcodePrintDialog branding={BRANDING} orgSettings={ORG} onClose={() => {}} />);
    expect(screen.queryByRole('button', { name: 'Save as shop default' })).toBeNull();
  });
});

describe('one variant\'s label', () => {
  beforeEach(() => {
    printer.printLabelSheet.mockReset();
    printer.downloadLabelSheet.mockReset();
    localStorage.clear();
  });

  it('clamps the copies, prints and downloads that many, and shows a failure under the buttons', async () => {
    const data = buildBarcodeLabelData({ name: 'Cap', barcode: 'CAP01', sellPaise: 19900 }, BRANDING, { size: 'full', orgSettings: ORG });
    let copies = 1;
    const view = wrap(<LabelCopiesActions size="full" data={data} orgSettings={ORG} copies={copies} onCopiesChange={(n) => (copies = n)} />);
    fireEvent.change(screen.getByLabelText('Number of copies'), { target: { value: '900' } });
    expect(copies).toBe(500);
    view.rerender(
      <QueryClientProvider client={new QueryClient()}>
        <ToastProvider>
          <LabelCopiesActions size="full" data={data} orgSettings={ORG} copies={copies} onCopiesChange={(n) => (copies = n)} />
        </ToastProvider>
      </QueryClientProvider>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Download 500' }));
    expect(printer.downloadLabelSheet).toHaveBeenCalledWith('full', data, 500);
    printer.printLabelSheet.mockResolvedValueOnce({ ok: true });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Print 500' })));
    expect(printer.printLabelSheet).toHaveBeenCalledWith('full', data, 500, ORG);
    expect(await screen.findByText('500 label(s) printing silently.')).toBeTruthy();
    printer.printLabelSheet.mockRejectedValueOnce(new Error('No label printer chosen'));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Print 500' })));
    expect(await screen.findByText('Label print failed')).toBeTruthy();
    expect(within(screen.getByTestId('label-copies')).getByRole('alert').textContent).toBe('No label printer chosen');
  });

  it('prints the chosen size with the device\'s switches, and offers a barcode where there is none', async () => {
    localStorage.setItem(BARCODE_LABEL_SETTINGS_STORAGE_KEY, JSON.stringify({ full: { showSku: true } }));
    printer.printLabelSheet.mockResolvedValue({ ok: true });
    const sku = variant('tee-l', { name: 'Cotton Tee', size: 'L', sku: 'TEE-L', barcode: '8901234567890', sellPaise: '100000', costPaise: '120000' });
    const { unmount } = wrap(<VariantLabelDialog item={sku} branding={BRANDING} orgSettings={ORG} onClose={() => {}} />);
    fireEvent.click(screen.getByRole('button', { name: 'Full label' }));
    expect(screen.getByTestId('label-preview').dataset.size).toBe('full');
    expect(screen.getByTestId('label-preview').textContent).toContain('SKU: TEE-L');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Print 1' })));
    const [size, data, copies] = printer.printLabelSheet.mock.calls[0] as [string, ReturnType<typeof buildBarcodeLabelData>, number];
    expect([size, copies, data.fields.showSku, data.mrpLabel, data.priceLabel]).toEqual(['full', 1, true, '₹1,200', 'Rate Rs.1,000/-']);
    unmount();
    const onGenerate = vi.fn();
    wrap(<VariantLabelDialog item={BARE} branding={BRANDING} orgSettings={ORG} onGenerateBarcode={onGenerate} onClose={() => {}} />);
    expect(screen.getByText('This variant has no barcode yet.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Generate barcode' }));
    expect(onGenerate).toHaveBeenCalled();
  });
});

describe('the label page', () => {
  beforeEach(() => {
    apiFetch.mockReset();
    printer.printLabelSheet.mockReset();
    localStorage.clear();
    useAuthStore.setState({ activeOrganizationId: 'o1', role: 'OWNER', activeOrgSettings: ORG });
  });
  afterEach(() => {
    vi.useRealTimers();
    window.history.replaceState(null, '', '/');
  });

  it.each([
    ['', { size: 'small', copies: 1, print: false }],
    ['?size=full&copies=900&print=1', { size: 'full', copies: 500, print: true }],
    ['?size=tag&copies=abc&print=true', { size: 'small', copies: 1, print: false }],
  ])('reads %j', async (search, want) => {
    const { readLabelPageQuery } = await import('./InventoryLabelPage');
    expect(readLabelPageQuery(search)).toEqual(want);
  });

  it('prints once, half a second after the label is ready, and says so when that fails', async () => {
    const { InventoryLabelPage, LABEL_PAGE_PRINT_DELAY_MS } = await import('./InventoryLabelPage');
    window.history.replaceState(null, '', '/shop/b/_/inventory/label/_?nativeId=cap&size=full&copies=3&print=1');
    apiFetch.mockResolvedValue({ item: { id: 'cap', name: 'Cap', barcode: 'CAP01', sellPaise: '19900', unit: 'pcs' }, branding: BRANDING });
    printer.printLabelSheet.mockRejectedValue(new Error('offline'));
    vi.useFakeTimers({ shouldAdvanceTime: true });
    wrap(<InventoryLabelPage />);
    await screen.findByTestId('label-preview');
    expect(apiFetch.mock.calls[0]?.[0]).toBe('/api/v1/shop/inventory/cap');
    expect(screen.getByText('3 copies — one label per sticker sheet')).toBeTruthy();
    expect(printer.printLabelSheet).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTimeAsync(LABEL_PAGE_PRINT_DELAY_MS));
    expect(printer.printLabelSheet).toHaveBeenCalledTimes(1);
    expect(printer.printLabelSheet.mock.calls[0]?.slice(0, 1).concat(printer.printLabelSheet.mock.calls[0]?.[2])).toEqual(['full', 3]);
    expect(await screen.findByText('Label print failed')).toBeTruthy();
  });

  it('says when the item has no barcode', async () => {
    const { InventoryLabelPage } = await import('./InventoryLabelPage');
    window.history.replaceState(null, '', '/shop/b/_/inventory/label/_?nativeId=dal');
    apiFetch.mockResolvedValue({ item: { id: 'dal', name: 'Loose Dal', barcode: null }, branding: BRANDING });
    wrap(<InventoryLabelPage />);
    expect(await screen.findByText('Label not found or no barcode on this item.')).toBeTruthy();
    expect(screen.getByText('Back to inventory')).toBeTruthy();
  });
});
