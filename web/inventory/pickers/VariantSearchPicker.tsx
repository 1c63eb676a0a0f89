'use client';

import { useVirtualizer } from '@tanstack/react-virtual';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { cn, Input } from '@/foundation/ui';
import { formatStockDisplay } from '../stock/stockRules';
import { variantProductName, variantSecondaryHint, variantSubtitle } from '../variants';
import { useListboxKeyboard } from './useListboxKeyboard';
import {
  filterIndexedOptions,
  indexVariantOptions,
  isOutOfStockOption,
  orderVariantOptions,
  variantOptionView,
  variantPriceText,
  type VariantOption,
} from './variantOption';

export const VARIANT_SEARCH_TEXTS = {
  placeholder: 'Search product, size, barcode or price…',
  empty: 'No matching product',
  searching: 'Searching…',
  outOfStock: 'Out of stock',
} as const;

/** The pause after the last change of the query before a server search goes out. */
export const VARIANT_SERVER_SEARCH_DELAY_MS = 200;
const ROW_HEIGHT = 52;

export interface VariantSearchPickerProps<T extends VariantOption> {
  options?: readonly T[];
  onSelect: (option: T) => void;
  placeholder?: string;
  emptyText?: string;
  maxResults?: number;
  autoFocus?: boolean;
  /** Server mode: the list comes from this search instead of `options`. */
  search?: (query: string) => Promise<readonly T[]>;
  initialQuery?: string;
  requireQuery?: boolean;
  className?: string;
}

function fallbackHint(v: VariantOption): string {
  const label = v.variantLabel ?? (v.size ? `Size ${v.size}` : null);
  return [v.color, label, v.barcode ?? v.sku].filter((p): p is string => !!p).join(' · ');
}

/** Type to find a variant among loaded ones (or on the cloud); cheapest first. */
export function VariantSearchPicker<T extends VariantOption>({
  options = [],
  onSelect,
  placeholder = VARIANT_SEARCH_TEXTS.placeholder,
  emptyText = VARIANT_SEARCH_TEXTS.empty,
  maxResults = 500,
  autoFocus,
  search,
  initialQuery = '',
  requireQuery = false,
  className,
}: VariantSearchPickerProps<T>) {
  const [query, setQuery] = useState(initialQuery);
  const [served, setServed] = useState<readonly T[]>([]);
  const [searching, setSearching] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const indexed = useMemo(() => (search ? [] : indexVariantOptions(options)), [options, search]);

  useEffect(() => {
    if (!search) return;
    const q = query.trim();
    if (q === '') {
      setServed([]);
      setSearching(false);
      return;
    }
    let current = true;
    setSearching(true);
    const timer = setTimeout(() => {
      search(q).then(
        (rows) => {
          if (!current) return;
          setServed(orderVariantOptions(rows.slice(0, maxResults)));
          setSearching(false);
        },
        () => {
          if (!current) return;
          setServed([]);
          setSearching(false);
        },
      );
    }, VARIANT_SERVER_SEARCH_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [query, search, maxResults]);

  const results = useMemo(() => {
    if (search) return served;
    if (requireQuery && query.trim() === '') return [];
    return filterIndexedOptions(indexed, query, maxResults);
  }, [search, served, requireQuery, query, indexed, maxResults]);

  const pick = useCallback(
    (option: T) => {
      if (isOutOfStockOption(option)) return;
      onSelect(option);
      setQuery('');
      inputRef.current?.focus();
    },
    [onSelect],
  );
  const keyboard = useListboxKeyboard({ items: results, isDisabled: isOutOfStockOption, onPick: pick });
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: results.length,
    getScrollElement: () => listRef.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: 8,
    initialRect: { width: 400, height: 320 },
  });
  const open = query.trim() !== '' || searching || (!search && !requireQuery && results.length > 0);

  return (
    <div className={cn('relative', className)}>
      <Input
        ref={inputRef}
        value={query}
        placeholder={placeholder}
        autoFocus={autoFocus}
        role="combobox"
        aria-expanded={open}
        aria-autocomplete="list"
        onChange={(e) => setQuery(e.target.value)}
        onKeyDown={keyboard.onKeyDown}
      />
      {open && (
        <div ref={listRef} role="listbox" className="mt-1 max-h-80 overflow-auto rounded-md border bg-popover shadow-md">
          {searching && results.length === 0 ? (
            <p className="p-3 text-sm text-muted-foreground">{VARIANT_SEARCH_TEXTS.searching}</p>
          ) : results.length === 0 ? (
            <p className="p-3 text-sm text-muted-foreground">{emptyText}</p>
          ) : (
            <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
              {virtualizer.getVirtualItems().map((row) => {
                const option = results[row.index] as T;
                const view = variantOptionView(option);
                const out = isOutOfStockOption(option);
                const hint = variantSecondaryHint(view) ?? fallbackHint(option);
                return (
                  <div
                    key={option.id}
                    role="option"
                    aria-selected={keyboard.active === row.index}
                    aria-disabled={out}
                    data-index={row.index}
                    className={cn(
                      'absolute left-0 flex w-full items-center justify-between gap-3 px-3 text-sm',
                      out ? 'cursor-not-allowed opacity-60' : 'cursor-pointer hover:bg-accent',
                      keyboard.active === row.index && 'bg-accent',
                    )}
                    style={{ top: row.start, height: ROW_HEIGHT }}
                    onMouseDown={(e) => e.preventDefault()}
                    onClick={() => pick(option)}
                  >
                    <span className="min-w-0">
                      <span className="block truncate font-medium">{variantProductName(view)}</span>
                      <span className="block truncate text-xs text-muted-foreground">{hint || variantSubtitle(view)}</span>
                    </span>
                    <span className="shrink-0 text-right">
                      <span className="block font-medium tabular-nums">{variantPriceText(option) ?? ''}</span>
                      <span className={cn('block text-xs', out ? 'text-destructive' : 'text-muted-foreground')}>
                        {out ? VARIANT_SEARCH_TEXTS.outOfStock : formatStockDisplay(option.quantity, option.unit)}
                      </span>
                    </span>
                  </div>
                );
              })}
            </div>
          )}
        </div>
      )}
    </div>
  );
}
