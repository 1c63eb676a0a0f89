'use client';

import { useRef } from 'react';
import { useQuery } from '@tanstack/react-query';
import { ArrowLeft } from 'lucide-react';
import { apiFetch } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useNativeRouteParam, useShopPath } from '@/foundation/shell';
import { Badge, Card, CardContent, PageContainer, ShopNavLink } from '@/foundation/ui';
import { recordPath } from '../purchases/recordPath';
import { PoPrint } from './PoPrint';
import { PrintButton } from './PrintButton';
import { procurementKey, useOrgId } from './procurementQueries';
import { procurementDateText, procurementStatusText } from './procurementRules';
import type { PrintDocument, PurchaseOrder } from './procurementTypes';

function OrderBody({ print }: { print: PrintDocument }) {
  const id = useNativeRouteParam('id');
  const { shopPath } = useShopPath();
  const orgId = useOrgId();
  const shopName = useAuthStore((s) => s.activeOrganizationName) ?? '';
  const printed = useRef<HTMLDivElement>(null);
  const order = useQuery({
    queryKey: procurementKey(orgId, 'order', id),
    queryFn: ({ signal }) => apiFetch<PurchaseOrder>(`/api/v1/procurement/po/${encodeURIComponent(id)}`, { signal }),
    enabled: orgId !== '' && id !== '' && id !== '_',
  });
  const back = <ShopNavLink href={shopPath('purchases/orders')} className="inline-flex items-center gap-1 text-sm text-muted-foreground hover:underline"><ArrowLeft className="h-4 w-4" /> Orders</ShopNavLink>;
  if (order.isLoading) return <PageContainer>{back}<p className="mt-3 text-muted-foreground">Loading order…</p></PageContainer>;
  const data = order.data;
  if (!data) {
    return (
      <PageContainer>
        <p>Order not found.</p>
        <ShopNavLink href={shopPath('purchases/orders')} className="underline">Back to orders</ShopNavLink>
      </PageContainer>
    );
  }
  return (
    <PageContainer>
      <div className="mb-3 flex items-center justify-between gap-2">
        {back}
        <PrintButton target={printed} print={print} />
      </div>
      <output data-route-param="id" className="sr-only">{id}</output>
      <Card className="mb-4">
        <CardContent className="flex flex-wrap items-start justify-between gap-3 p-4 text-sm">
          <div>
            <h1 className="text-lg font-semibold">{data.orderNumber}</h1>
            <p>{data.supplier.name}</p>
            <p className="text-muted-foreground">{procurementDateText(data.orderDate)}</p>
            <p className="mt-1 font-medium">{`Total ${formatINR(data.totalPaise)}`}</p>
          </div>
          <div className="space-y-2 text-right">
            <Badge variant={data.status === 'CANCELLED' ? 'destructive' : 'outline'}>{procurementStatusText(data.status)}</Badge>
            {data.goodsReceipts.length > 0 ? (
              <div>
                <p className="font-medium">Linked receipts</p>
                {data.goodsReceipts.map((receipt) => (
                  <ShopNavLink key={receipt.id} href={shopPath(recordPath('purchases/receipts', receipt.id))} className="block underline">{receipt.receiptNumber}</ShopNavLink>
                ))}
              </div>
            ) : null}
          </div>
        </CardContent>
      </Card>
      <div className="overflow-x-auto rounded border">
        <PoPrint ref={printed} order={data} organizationName={shopName} />
      </div>
    </PageContainer>
  );
}

/** One purchase order with its printed form; `print` is the printing subsystem's page print. */
export function PurchaseOrderPage({ print }: { print: PrintDocument }) {
  return (
    <ModuleGate moduleKey="shop_purchases">
      <OrderBody print={print} />
    </ModuleGate>
  );
}
