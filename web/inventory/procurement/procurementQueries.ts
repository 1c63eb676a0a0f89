'use client';

import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import type { GoodsReceipt, PurchaseOrder } from './procurementTypes';

/** Under the purchases' key, so whatever refreshes purchases refreshes these too. */
export function procurementKey(orgId: string, ...rest: string[]) {
  return [...queryKeys.modules.shop.purchases(orgId), 'procurement', ...rest] as const;
}

export function useOrgId(): string {
  return useAuthStore((s) => s.activeOrganizationId) ?? '';
}

/** The shop's orders (or one supplier's), newest first. */
export function usePurchaseOrders(supplierId?: string) {
  const orgId = useOrgId();
  const query = supplierId ? `?supplierId=${encodeURIComponent(supplierId)}` : '';
  return useQuery({
    queryKey: procurementKey(orgId, 'orders', supplierId ?? ''),
    queryFn: ({ signal }) => apiFetch<PurchaseOrder[]>(`/api/v1/procurement/po${query}`, { signal }),
    enabled: orgId !== '' && supplierId !== '',
  });
}

/** The shop's goods receipts (or one supplier's), newest first. */
export function useGoodsReceipts(supplierId?: string) {
  const orgId = useOrgId();
  const query = supplierId ? `?supplierId=${encodeURIComponent(supplierId)}` : '';
  return useQuery({
    queryKey: procurementKey(orgId, 'receipts', supplierId ?? ''),
    queryFn: ({ signal }) => apiFetch<GoodsReceipt[]>(`/api/v1/procurement/grn${query}`, { signal }),
    enabled: orgId !== '' && supplierId !== '',
  });
}

export function failureText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}
