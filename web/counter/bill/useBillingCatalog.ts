'use client';

import { useQuery } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { readInventoryItem, readInventoryItems, type InventoryItem } from '@/inventory/records';
import type { BillingProduct } from '../cart/inventoryLine';

function rowsOf(answer: unknown): { rows: unknown; searchMode: boolean } {
  if (Array.isArray(answer)) return { rows: answer, searchMode: false };
  const body = (answer ?? {}) as { data?: unknown; meta?: { searchMode?: unknown } };
  return { rows: body.data, searchMode: body.meta?.searchMode === true };
}

function readProducts(answer: unknown): Map<string, BillingProduct> {
  const out = new Map<string, BillingProduct>();
  for (const row of Array.isArray(answer) ? answer : []) {
    if (typeof row === 'object' && row !== null && typeof (row as BillingProduct).id === 'string') {
      out.set((row as BillingProduct).id, row as BillingProduct);
    }
  }
  return out;
}

/** The branch's billing catalogue (cached 30 s) and the product list's pricing defaults (60 s). */
export function useBillingCatalog(branchKey: string | null, enabled: boolean) {
  const inventory = useQuery({
    queryKey: ['shop', 'inventory', 'billing', branchKey],
    queryFn: async () => {
      const { rows, searchMode } = rowsOf(await apiFetch('/api/v1/shop/inventory?for=billing'));
      return { items: readInventoryItems(rows), searchMode };
    },
    enabled,
    staleTime: 30_000,
  });
  const products = useQuery({
    queryKey: ['shop', 'products', branchKey],
    queryFn: async () => readProducts(await apiFetch('/api/v1/shop/products')),
    enabled,
    staleTime: 60_000,
  });
  return { inventory, products };
}

/** The cloud's look-up of one code: the item, or a rejection with the server's text. */
export async function lookupBarcodeOnline(code: string): Promise<InventoryItem | null> {
  return readInventoryItem(await apiFetch(`/api/v1/shop/inventory/lookup?barcode=${encodeURIComponent(code)}`));
}

/** A product's billing variants; a failure counts as none. */
export async function fetchProductVariants(productKey: string): Promise<InventoryItem[]> {
  try {
    const answer = await apiFetch(`/api/v1/shop/inventory?for=billing&productId=${encodeURIComponent(productKey)}`);
    return readInventoryItems(Array.isArray(answer) ? answer : rowsOf(answer).rows);
  } catch {
    return [];
  }
}
