'use client';

import { useVirtualizer } from '@tanstack/react-virtual';
import { memo, useEffect, useImperativeHandle, useRef, useState, type ReactNode, type Ref, type RefObject } from 'react';
import { useShortcutHint } from '@/foundation/shortcuts';
import { Input } from '@/foundation/ui';
import type { InventoryItem } from '@/inventory';
import { looksLikeBarcode } from '../scan';
import { formatVariantCount, searchesLocally, SEARCH_TEXTS, useScanBoxHits, type ProductHit } from '../search';

/** The scan box's text, held by the box itself so that a key typed there redraws only the box. */
export interface ScanBoxControl {
  setText: (text: string) => void;
  clear: () => void;
}

/** The box's placeholder; the focus key as the user has it bound, none while shortcuts are off. */
export function scanPlaceholder(searchesProducts: boolean, focusKey: string): string {
  const base = searchesProducts ? 'Scan barcode or type product name — Enter to add' : 'Scan barcode — Enter to add';
  return focusKey ? `${base} · ${focusKey} focus` : base;
}

export interface ScanBoxProps {
  control: Ref<ScanBoxControl>;
  scanRef: RefObject<HTMLInputElement | null>;
  items: readonly InventoryItem[];
  searchMode: boolean;
  /** Products the box may list (the menu's chips); all when absent. */
  keep?: ((productKey: string) => boolean) | undefined;
  /** The box lists products by name (the inventory module is on). */
  searchesProducts: boolean;
  onScan: (text: string) => void;
  onPickProduct: (product: ProductHit) => void;
  onEmptyEnter?: (() => void) | undefined;
  /** Buttons beside the box. */
  aside?: ReactNode;
}

/**
 * The scan-and-search box with its list of product hits. A wedge scanner types a whole code
 * here a few milliseconds a key: each key changes only this box, never the bill around it.
 */
export const ScanBox = memo(function ScanBox({ control, scanRef, items, searchMode, keep, searchesProducts, onScan, onPickProduct, onEmptyEnter, aside }: ScanBoxProps) {
  const [scanText, setScanText] = useState('');
  // The hit under the arrow keys in the list; -1 while none is.
  const [highlight, setHighlight] = useState(-1);
  useImperativeHandle(
    control,
    () => ({
      setText: setScanText,
      clear: () => setScanText(''),
    }),
    [],
  );
  const focusKey = useShortcutHint('focus_scan');

  const barcodeLike = looksLikeBarcode(scanText);
  const scanBox = useScanBoxHits(scanText, { items, searchMode, barcodeLike: looksLikeBarcode, ...(keep ? { keep } : {}) });
  // Hits for text typed since are not the box's hits yet.
  const hits = scanBox.text === scanText.trim() ? scanBox.hits : [];
  const listsLocally = scanText.trim() !== '' && hits.length === 0 && searchesLocally(scanText, barcodeLike);

  return (
    <div className="relative flex flex-wrap gap-2">
      <Input
        ref={scanRef}
        autoFocus
        className="min-w-[16rem] flex-1"
        aria-label="Scan or search"
        placeholder={scanPlaceholder(searchesProducts, focusKey)}
        value={scanText}
        onChange={(event) => {
          setScanText(event.target.value);
          setHighlight(-1);
        }}
        onPaste={(event) => {
          const pasted = event.clipboardData.getData('text');
          if (pasted.trim() !== '') {
            event.preventDefault();
            onScan(pasted);
          }
        }}
        onKeyDown={(event) => {
          if (event.key === 'Escape') setScanText('');
          if ((event.key === 'ArrowDown' || event.key === 'ArrowUp') && hits.length > 0) {
            event.preventDefault();
            const step = event.key === 'ArrowDown' ? 1 : -1;
            setHighlight((at) => Math.min(Math.max(at + step, 0), hits.length - 1));
            return;
          }
          if (event.key !== 'Enter') return;
          event.preventDefault();
          if (scanText.trim() === '') {
            onEmptyEnter?.();
            return;
          }
          const chosen = barcodeLike ? undefined : (hits[highlight] ?? (hits.length === 1 ? hits[0] : undefined));
          if (chosen) {
            setScanText('');
            setHighlight(-1);
            onPickProduct(chosen);
          } else {
            // The box is free for the next code at once: a scanner may type it before this
            // one's look-up has answered.
            setScanText('');
            setHighlight(-1);
            onScan(scanText);
          }
        }}
      />
      <div className="flex shrink-0 gap-2">{aside}</div>
      {hits.length > 0 ? (
        <HitList
          hits={hits}
          highlight={highlight}
          onPick={(hit) => {
            setScanText('');
            onPickProduct(hit);
          }}
        />
      ) : null}
      {listsLocally && (scanBox.searching || scanBox.text !== scanText.trim()) && searchMode ? (
        <p className="absolute top-12 z-20 w-full rounded-md border bg-background p-2 text-sm text-muted-foreground">{SEARCH_TEXTS.searching}</p>
      ) : listsLocally && scanBox.text === scanText.trim() ? (
        <p className="absolute top-12 z-20 w-full rounded-md border bg-background p-2 text-sm text-muted-foreground">{SEARCH_TEXTS.noMatch}</p>
      ) : null}
    </div>
  );
});

/** From this many hits on, only the rows in sight of the list are in the page. */
export const HITS_VIRTUAL_FROM = 30;
const HIT_ROW_PX = 36;

function HitList({ hits, highlight, onPick }: { hits: readonly ProductHit[]; highlight: number; onPick: (hit: ProductHit) => void }) {
  const virtual = hits.length >= HITS_VIRTUAL_FROM;
  const scrollRef = useRef<HTMLUListElement>(null);
  // The library hands back functions the compiler cannot see through; the rows are read every render.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: virtual ? hits.length : 0,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => HIT_ROW_PX,
    overscan: 8,
    initialRect: { width: 600, height: 288 },
  });
  useEffect(() => {
    if (virtual && highlight >= 0) virtualizer.scrollToIndex(highlight, { align: 'auto' });
  }, [highlight, virtual, virtualizer]);
  const shown = virtual ? virtualizer.getVirtualItems().map((item) => ({ hit: hits[item.index]!, at: item.index, start: item.start })) : hits.map((hit, at) => ({ hit, at, start: 0 }));
  return (
    <ul ref={scrollRef} role="listbox" aria-label="Products" className="absolute top-12 z-20 max-h-72 w-full overflow-auto rounded-md border bg-background p-1 shadow">
      {virtual ? <li aria-hidden="true" style={{ height: virtualizer.getTotalSize() }} className="pointer-events-none" /> : null}
      {shown.map(({ hit, at, start }) => (
        <li
          key={hit.id}
          role="option"
          aria-selected={at === highlight}
          style={virtual ? { position: 'absolute', top: start + 4, left: 4, right: 4, height: HIT_ROW_PX } : undefined}
        >
          <button
            type="button"
            className={`flex w-full justify-between rounded px-2 py-1.5 text-left text-sm hover:bg-accent ${at === highlight ? 'bg-accent' : ''}`}
            onClick={() => onPick(hit)}
          >
            <span>{hit.name}</span>
            <span className="text-muted-foreground">{formatVariantCount(hit.variantCount)}</span>
          </button>
        </li>
      ))}
    </ul>
  );
}
