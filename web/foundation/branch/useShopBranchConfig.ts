'use client';

import { useQuery } from '@tanstack/react-query';
import { useAuthStore } from '../session/authStore';
import { fetchShopBranchConfig } from './fetchShopBranchConfig';

/** A branch configuration stays fresh this long; moving between shop pages does not ask again. */
export const SHOP_BRANCH_CONFIG_STALE_MS = 60_000;

export function shopBranchConfigQueryKey(orgId: string | null) {
  return ['shop', 'branches', orgId, 'config'] as const;
}

/** The active organisation's branch configuration, read only while an organisation is active. */
export function useShopBranchConfig() {
  const orgId = useAuthStore((state) => state.activeOrganizationId);
  return useQuery({
    queryKey: shopBranchConfigQueryKey(orgId),
    queryFn: () => fetchShopBranchConfig(orgId),
    enabled: Boolean(orgId),
    staleTime: SHOP_BRANCH_CONFIG_STALE_MS,
    refetchOnWindowFocus: false,
  });
}
