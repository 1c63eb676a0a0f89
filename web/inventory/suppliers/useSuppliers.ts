'use client';

import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { hasPermission } from '@/foundation/org';
import type { Supplier } from './supplierRules';

/** The shop's suppliers (with their purchase counts), in the cloud's order. */
export function useSuppliers() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  return useQuery({
    queryKey: [...queryKeys.modules.shop.suppliers(orgId), 'with-count'],
    queryFn: ({ signal }) => apiFetch<Supplier[]>('/api/v1/shop/suppliers?withPurchaseCount=1', { signal }),
    enabled: orgId !== '',
  });
}

/** Whether the signed-in member may enter purchases and keep suppliers. */
export function useCanManagePurchases(): boolean {
  const role = useAuthStore((s) => s.role);
  return hasPermission(role, 'shop.purchase.manage');
}
