'use client';

import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { useMemo } from 'react';
import { apiFetch } from '@/foundation/api';
import { useDebouncedValue } from '@/foundation/format';
import type { InventoryItem } from '@/inventory';
import { filterProductHits, groupedInventoryProducts, searchesLocally, type ProductHit } from './productSearch';
import { PRODUCT_SEARCH_DEBOUNCE_MS, searchProductsOnline } from './serverSearch';

/** Hits listed under the scan box from the loaded catalogue. */
export const LOCAL_HITS_MAX = 500;

export interface ScanBoxHits {
  /** The text the hits are for (the typed text, 200 ms after the last key). */
  text: string;
  hits: ProductHit[];
  /** The cloud's search is running for the current text. */
  searching: boolean;
}

/**
 * The products the scan box offers for its text: from the loaded catalogue, or, while the
 * catalogue is too large to hold (search mode), from the cloud's product search. Codes and
 * bare digits list nothing. `keep` narrows the local hits (the menu's category chips).
 */
export function useScanBoxHits(
  typed: string,
  options: { items: readonly InventoryItem[]; searchMode: boolean; barcodeLike: (text: string) => boolean; keep?: (productKey: string) => boolean },
): ScanBoxHits {
  const { items, searchMode, barcodeLike, keep } = options;
  const text = useDebouncedValue(typed.trim(), PRODUCT_SEARCH_DEBOUNCE_MS);
  const searches = text === typed.trim() && searchesLocally(text, barcodeLike(text));
  // The catalogue is grouped the first time the box has text to look for, not for every key:
  // a scanner's digits never get that far.
  const local = useMemo(() => {
    if (searchMode || !searches) return [];
    const products = groupedInventoryProducts(items);
    return filterProductHits(keep ? products.filter((p) => keep(p.id)) : products, text, LOCAL_HITS_MAX);
  }, [keep, items, searchMode, searches, text]);
  const online = useQuery({
    queryKey: ['shop', 'picker', 'products', 'scan-box', text],
    queryFn: () => searchProductsOnline(text, (url) => apiFetch(url)),
    enabled: searchMode && searches,
    staleTime: 30_000,
    placeholderData: keepPreviousData,
  });
  if (!searchMode) return { text, hits: local, searching: false };
  if (!searches) return { text, hits: [], searching: false };
  const hits = online.data ?? [];
  return { text, hits: keep ? hits.filter((hit) => keep(hit.id)) : hits, searching: online.isFetching };
}
