import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { createRef, Profiler } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useShortcutPreferencesStore } from '@/foundation/shortcuts';
import type { InventoryItem } from '@/inventory';
import { HITS_VIRTUAL_FROM, ScanBox, scanPlaceholder, type ScanBoxControl } from './ScanBox';

const item = (n: number, name = `Rice ${String(n).padStart(3, '0')}`) =>
  ({ id: `i${n}`, name, productId: `p${n}`, product: { id: `p${n}`, name }, barcode: `890${String(n).padStart(6, '0')}`, sellPaise: 100 }) as unknown as InventoryItem;

function showBox(items: readonly InventoryItem[]) {
  const control = createRef<ScanBoxControl>();
  const scans: string[] = [];
  let outerRenders = 0;
  render(
    <QueryClientProvider client={new QueryClient()}>
      <Profiler id="bill" onRender={() => (outerRenders += 1)}>
        <ScanBox control={control} scanRef={createRef()} items={items} searchMode={false} searchesProducts onScan={(text) => scans.push(text)} onPickProduct={() => undefined} />
      </Profiler>
    </QueryClientProvider>,
  );
  return { control, scans, box: screen.getByLabelText('Scan or search') as HTMLInputElement, renders: () => outerRenders };
}

afterEach(() => {
  vi.useRealTimers();
  useShortcutPreferencesStore.setState({ enabled: true, customKeys: {} });
});

describe('the scan box', () => {
  it.each([
    [true, 'F2', 'Scan barcode or type product name — Enter to add · F2 focus'],
    [false, 'F2', 'Scan barcode — Enter to add · F2 focus'],
    [true, 'Ctrl+K', 'Scan barcode or type product name — Enter to add · Ctrl+K focus'],
    [true, '', 'Scan barcode or type product name — Enter to add'],
  ])('reads its placeholder (products searched %s, key "%s")', (searches, key, text) => {
    expect(scanPlaceholder(searches, key)).toBe(text);
  });

  it('names the focus key as the user has bound it', () => {
    useShortcutPreferencesStore.setState({ customKeys: { focus_scan: ['F4'] } });
    const { box } = showBox([]);
    expect(box.placeholder).toBe('Scan barcode or type product name — Enter to add · F4 focus');
    act(() => useShortcutPreferencesStore.setState({ enabled: false }));
    expect(box.placeholder).toBe('Scan barcode or type product name — Enter to add');
  });

  it('keeps a scanned code to itself: its keys, the scan and the clearing after it', () => {
    const { box, scans, renders } = showBox([item(1)]);
    const before = renders();
    for (const end of ['8', '89', '890', '8900', '89000', '890000', '8900000', '89000000', '890000001']) fireEvent.change(box, { target: { value: end } });
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(scans).toEqual(['890000001']);
    // Empty at its Enter, before the scan is looked up: the scanner's next code has the box.
    expect(box.value).toBe('');
    // The Profiler around the box reports the box's own renders; nothing around it is asked to draw.
    expect(renders() - before).toBe(10);
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('lists every hit of a short list', () => {
    vi.useFakeTimers();
    const few = showBox(Array.from({ length: 12 }, (_, n) => item(n)));
    fireEvent.change(few.box, { target: { value: 'rice' } });
    act(() => vi.advanceTimersByTime(250));
    expect(screen.getAllByRole('option')).toHaveLength(12);
    expect(screen.getAllByRole('option')[0]!.textContent).toBe('Rice 0001 variant');
  });

  it('keeps a long list of hits to the rows in sight, in a list as tall as all 500', () => {
    vi.useFakeTimers();
    const { box } = showBox(Array.from({ length: 600 }, (_, n) => item(n)));
    fireEvent.change(box, { target: { value: 'rice' } });
    act(() => vi.advanceTimersByTime(250));
    const list = screen.getByRole('listbox', { name: 'Products' });
    expect(screen.queryAllByRole('option').length).toBeLessThan(HITS_VIRTUAL_FROM);
    expect((list.firstElementChild as HTMLElement).style.height).toBe(`${500 * 36}px`);
  });
});
