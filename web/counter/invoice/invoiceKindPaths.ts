'use client';

import { useMemo } from 'react';
import { useShopPath } from '@/foundation/shell';
import { normalizeShopInvoiceKind, type ShopInvoiceKind } from '@/counter/settings';

/** The cloud collection of each kind of bill. */
export function invoiceKindApiBase(kind: unknown): string {
  return normalizeShopInvoiceKind(kind) === 'RETAIL' ? '/api/v1/shop/retail-invoices' : '/api/v1/shop/tax-invoices';
}

export function invoiceKindSelectorLabel(kind: unknown): 'Tax / GST Invoice' | 'Retail Invoice' {
  return normalizeShopInvoiceKind(kind) === 'RETAIL' ? 'Retail Invoice' : 'Tax / GST Invoice';
}

/** The pages of a kind of bill, below the branch's shop path. */
export interface InvoiceKindPagePaths {
  settings: string;
  newBill: string;
  list: string;
  detail: (id: string) => string;
}

export function invoiceKindSubpaths(kind: ShopInvoiceKind): InvoiceKindPagePaths {
  const retail = kind === 'RETAIL';
  return {
    settings: retail ? '/invoices/settings/retail' : '/invoices/settings',
    newBill: retail ? '/invoices/retail/new' : '/invoices/new',
    list: retail ? '/invoices/retail' : '/invoices',
    detail: (id) => `${retail ? '/invoices/retail/' : '/invoices/'}${encodeURIComponent(id)}`,
  };
}

/** The branch-scoped page paths of a kind of bill. */
export function useInvoiceKindPaths(kind: unknown): InvoiceKindPagePaths {
  const { shopPath } = useShopPath();
  const invoiceKind = normalizeShopInvoiceKind(kind);
  return useMemo(() => {
    const sub = invoiceKindSubpaths(invoiceKind);
    return {
      settings: shopPath(sub.settings),
      newBill: shopPath(sub.newBill),
      list: shopPath(sub.list),
      detail: (id: string) => shopPath(sub.detail(id)),
    };
  }, [invoiceKind, shopPath]);
}
