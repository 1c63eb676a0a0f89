'use client';

import { useRef, useState } from 'react';
import { useInfiniteShopList } from '@/foundation/api';
import { Button, Input } from '@/foundation/ui';
import { formatVariantCount, type ProductHit } from './productSearch';
import { PRODUCT_SEARCH_DEBOUNCE_MS, PRODUCT_SEARCH_PAGE, pickerProductsPageUrl } from './serverSearch';

export const PRODUCT_SEARCH_TEXTS = {
  placeholder: 'Search product name…',
  typeMore: 'Type at least 1 character to search',
  searching: 'Searching products…',
  none: 'No products match — try another name',
  more: 'Load more products',
} as const;

export interface InventoryProductSearchProps {
  onProductSelect: (product: ProductHit) => void;
  initialQuery?: string;
  placeholder?: string;
  /** Shown when the search finds nothing. */
  emptyLabel?: string;
  autoFocus?: boolean;
}

function readHit(row: unknown): ProductHit | null {
  const value = row as { id?: unknown; name?: unknown; variantCount?: unknown } | null;
  if (typeof value?.id !== 'string' || value.id === '') return null;
  return { id: value.id, name: typeof value.name === 'string' ? value.name : '', variantCount: Math.max(0, Number(value.variantCount) || 0) };
}

/** The shop's products searched on the cloud as the cashier types, page by page. */
export function InventoryProductSearch({ onProductSelect, initialQuery = '', placeholder, emptyLabel, autoFocus }: InventoryProductSearchProps) {
  const [text, setText] = useState(initialQuery);
  const [highlight, setHighlight] = useState(0);
  const fieldRef = useRef<HTMLInputElement>(null);
  const trimmed = text.trim();
  const list = useInfiniteShopList<unknown>({
    queryKey: ['shop', 'picker', 'products', 'search'],
    buildUrl: (cursor, search) => pickerProductsPageUrl(search, PRODUCT_SEARCH_PAGE, cursor),
    search: trimmed,
    debounceMs: PRODUCT_SEARCH_DEBOUNCE_MS,
    enabled: trimmed !== '',
  });
  const hits = trimmed === '' ? [] : list.items.flatMap((row) => readHit(row) ?? []);
  const searching = trimmed !== '' && (list.isLoading || list.isSearchPending);

  const pick = (hit: ProductHit) => {
    setText('');
    setHighlight(0);
    onProductSelect(hit);
    fieldRef.current?.focus({ preventScroll: true });
  };

  return (
    <div className="grid gap-1" data-testid="product-search">
      <Input
        ref={fieldRef}
        autoFocus={autoFocus}
        role="combobox"
        aria-expanded={hits.length > 0}
        aria-controls="product-search-hits"
        aria-label={placeholder ?? PRODUCT_SEARCH_TEXTS.placeholder}
        placeholder={placeholder ?? PRODUCT_SEARCH_TEXTS.placeholder}
        autoComplete="off"
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          setHighlight(0);
        }}
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown' && hits.length > 0) {
            event.preventDefault();
            setHighlight((at) => Math.min(at + 1, hits.length - 1));
          } else if (event.key === 'ArrowUp' && hits.length > 0) {
            event.preventDefault();
            setHighlight((at) => Math.max(at - 1, 0));
          } else if (event.key === 'Enter' && hits.length > 0) {
            event.preventDefault();
            pick(hits[Math.min(highlight, hits.length - 1)]!);
          }
        }}
      />
      {trimmed === '' ? (
        <p className="text-xs text-muted-foreground">{PRODUCT_SEARCH_TEXTS.typeMore}</p>
      ) : searching && hits.length === 0 ? (
        <p className="text-xs text-muted-foreground">{PRODUCT_SEARCH_TEXTS.searching}</p>
      ) : hits.length === 0 ? (
        <p className="text-xs text-muted-foreground">{emptyLabel ?? PRODUCT_SEARCH_TEXTS.none}</p>
      ) : (
        <ul id="product-search-hits" role="listbox" aria-label="Products found" className="max-h-60 overflow-auto rounded-md border p-1">
          {hits.map((hit, at) => (
            <li key={hit.id} role="option" aria-selected={at === highlight}>
              <button
                type="button"
                className={`flex w-full justify-between rounded px-2 py-1.5 text-left text-sm hover:bg-accent ${at === highlight ? 'bg-accent' : ''}`}
                onMouseEnter={() => setHighlight(at)}
                onClick={() => pick(hit)}
              >
                <span>{hit.name}</span>
                <span className="text-muted-foreground">{formatVariantCount(hit.variantCount)}</span>
              </button>
            </li>
          ))}
          {list.hasNextPage ? (
            <li>
              <Button type="button" variant="ghost" size="sm" className="w-full" disabled={list.isFetchingNextPage} onClick={() => void list.fetchNextPage()}>
                {PRODUCT_SEARCH_TEXTS.more}
              </Button>
            </li>
          ) : null}
        </ul>
      )}
    </div>
  );
}
