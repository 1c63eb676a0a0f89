'use client';

import { useState } from 'react';
import { ShoppingCart } from 'lucide-react';
import { queryKeys, useInfiniteShopList } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import { Badge, Button, Card, CardContent, EmptyState, Input, LoadMoreTrigger, PageContainer, PageHeader, ShopNavLink } from '@/foundation/ui';
import { useCanManagePurchases } from '../suppliers/useSuppliers';
import { PAYMENT_STATUS_FILTERS, purchaseDateLabel, statusLabel } from './purchaseLabels';
import type { ShopPurchaseRow } from './shopPurchase';
import { recordPath } from './recordPath';

function PurchasesBody() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const { shopPath } = useShopPath();
  const canManage = useCanManagePurchases();
  const [search, setSearch] = useState('');
  const [payment, setPayment] = useState('');
  const list = useInfiniteShopList<ShopPurchaseRow>({
    queryKey: queryKeys.modules.shop.purchases(orgId, { paymentStatus: payment }),
    search,
    enabled: orgId !== '',
    buildUrl: (cursor, q) => {
      const params = new URLSearchParams({ limit: '25' });
      if (q.trim()) params.set('q', q.trim());
      if (payment) params.set('paymentStatus', payment);
      if (cursor) params.set('cursor', cursor);
      return `/api/v1/shop/purchases?${params.toString()}`;
    },
  });
  const filtered = search.trim() !== '' || payment !== '';
  return (
    <PageContainer>
      <PageHeader
        title="Purchases"
        description="Purchase history and stock receiving"
        actions={
          canManage ? (
            <>
              <ShopNavLink href={shopPath('purchases/suppliers')}><Button variant="outline">By supplier</Button></ShopNavLink>
              <ShopNavLink href={shopPath('purchases/new')}><Button>New purchase</Button></ShopNavLink>
            </>
          ) : null
        }
      />
      <div className="mb-4 flex flex-wrap gap-2">
        <Input className="max-w-sm" value={search} onChange={(e) => setSearch(e.target.value)} placeholder="Search supplier or bill number…" />
        <select aria-label="Payment status" className="h-10 rounded-md border bg-background px-3 text-sm" value={payment} onChange={(e) => setPayment(e.target.value)}>
          {PAYMENT_STATUS_FILTERS.map((option) => <option key={option.value} value={option.value}>{option.label}</option>)}
        </select>
      </div>
      {list.isLoading ? (
        <p className="text-muted-foreground">Loading purchases...</p>
      ) : list.error ? (
        <p className="text-destructive">{list.error.message || 'Failed to load purchases'}</p>
      ) : list.items.length === 0 ? (
        filtered ? (
          <EmptyState icon={ShoppingCart} title="No purchases match your filters" description="Try a different search or payment status." />
        ) : (
          <EmptyState icon={ShoppingCart} title="No purchases yet" description="Record your first purchase to start tracking stock and supplier bills." />
        )
      ) : (
        <Card>
          <CardContent className="overflow-x-auto p-0">
            <table className="w-full text-sm">
              <thead className="bg-muted/50 text-left">
                <tr>{['Date', 'Supplier', 'Voucher', 'Supplier bill', 'Items', 'Total', 'Status', 'Payment', 'By'].map((h) => <th key={h} className="px-3 py-2 font-medium">{h}</th>)}</tr>
              </thead>
              <tbody>
                {list.items.map((row) => (
                  <tr key={row.id} className="border-t hover:bg-muted/30">
                    <td className="px-3 py-2 whitespace-nowrap">
                      <ShopNavLink href={shopPath(recordPath('purchases', row.id))} className="underline">{purchaseDateLabel(row.purchaseDate)}</ShopNavLink>
                    </td>
                    <td className="px-3 py-2">
                      {row.supplier.id ? <ShopNavLink href={shopPath(recordPath('purchases/suppliers', row.supplier.id))} className="hover:underline">{row.supplier.name}</ShopNavLink> : row.supplier.name}
                    </td>
                    <td className="px-3 py-2">{row.purchaseNumber ?? '—'}</td>
                    <td className="px-3 py-2">{row.billNumber ?? '—'}</td>
                    <td className="px-3 py-2 tabular-nums">{row._count.items}</td>
                    <td className="px-3 py-2 tabular-nums">{formatINR(row.totalPaise)}</td>
                    <td className="px-3 py-2">
                      <Badge variant={row.status === 'DRAFT' ? 'outline' : 'secondary'}>{statusLabel(row.status)}</Badge>
                      {row._pendingSync ? <Badge variant="outline" className="ml-1">Sync pending</Badge> : null}
                    </td>
                    <td className="px-3 py-2">{statusLabel(row.paymentStatus)}</td>
                    <td className="px-3 py-2">{row.createdBy?.name ?? '—'}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </CardContent>
        </Card>
      )}
      <LoadMoreTrigger hasMore={list.hasNextPage} isLoading={list.isFetchingNextPage} onLoadMore={() => void list.fetchNextPage()} />
    </PageContainer>
  );
}

export function PurchasesListPage() {
  return (
    <ModuleGate moduleKey="shop_purchases">
      <PurchasesBody />
    </ModuleGate>
  );
}
