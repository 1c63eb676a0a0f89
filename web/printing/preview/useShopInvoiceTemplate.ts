'use client';

import { useMemo } from 'react';
import { useAuthStore } from '@/foundation/session';
import { resolveShopInvoiceTemplate, type ShopInvoiceKind, type ShopInvoiceTemplate } from '@/counter/settings';
import { UNKNOWN_SHOP_NAME } from '@/counter/invoice';

/** The invoice template of the active organisation for one kind of bill. */
export function useShopInvoiceTemplate(kind: ShopInvoiceKind = 'TAX'): ShopInvoiceTemplate {
  const name = useAuthStore((state) => state.activeOrganizationName);
  const settings = useAuthStore((state) => state.activeOrgSettings);
  return useMemo(() => resolveShopInvoiceTemplate(name?.trim() || UNKNOWN_SHOP_NAME, settings, kind), [name, settings, kind]);
}
