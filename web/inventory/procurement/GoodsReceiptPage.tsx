'use client';

import { useRef } from 'react';
import { useQuery } from '@tanstack/react-query';
import { ArrowLeft } from 'lucide-react';
import { apiFetch } from '@/foundation/api';
import { ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useNativeRouteParam, useShopPath } from '@/foundation/shell';
import { Badge, Card, CardContent, PageContainer, ShopNavLink } from '@/foundation/ui';
import { recordPath } from '../purchases/recordPath';
import { GrnPrint } from './GrnPrint';
import { PrintButton } from './PrintButton';
import { procurementKey, useOrgId } from './procurementQueries';
import { procurementDateText, procurementStatusText } from './procurementRules';
import type { GoodsReceipt, PrintDocument } from './procurementTypes';

function ReceiptBody({ print }: { print: PrintDocument }) {
  const id = useNativeRouteParam('id');
  const { shopPath } = useShopPath();
  const orgId = useOrgId();
  const shopName = useAuthStore((s) => s.activeOrganizationName) ?? '';
  const printed = useRef<HTMLDivElement>(null);
  const receipt = useQuery({
    queryKey: procurementKey(orgId, 'receipt', id),
    queryFn: ({ signal }) => apiFetch<GoodsReceipt>(`/api/v1/procurement/grn/${encodeURIComponent(id)}`, { signal }),
    enabled: orgId !== '' && id !== '' && id !== '_',
  });
  const back = <ShopNavLink href={shopPath('purchases/receipts')} className="inline-flex items-center gap-1 text-sm text-muted-foreground hover:underline"><ArrowLeft className="h-4 w-4" /> Receipts</ShopNavLink>;
  if (receipt.isLoading) return <PageContainer>{back}<p className="mt-3 text-muted-foreground">Loading receipt…</p></PageContainer>;
  const data = receipt.data;
  if (!data) {
    return (
      <PageContainer>
        <p>Receipt not found.</p>
        <ShopNavLink href={shopPath('purchases/receipts')} className="underline">Back to receipts</ShopNavLink>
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
            <h1 className="text-lg font-semibold">{data.receiptNumber}</h1>
            <p>{data.supplier.name}</p>
            <p className="text-muted-foreground">{procurementDateText(data.receiptDate)}</p>
            {data.purchaseOrder ? (
              <p>PO: <ShopNavLink href={shopPath(recordPath('purchases/orders', data.purchaseOrder.id))} className="underline">{data.purchaseOrder.orderNumber}</ShopNavLink></p>
            ) : null}
            <p>{`${data.lines.length} line(s)`}</p>
          </div>
          <Badge variant="outline">{procurementStatusText(data.status)}</Badge>
        </CardContent>
      </Card>
      <div className="overflow-x-auto rounded border">
        <GrnPrint ref={printed} receipt={data} organizationName={shopName} />
      </div>
    </PageContainer>
  );
}

/** One goods receipt with its printed note; `print` is the printing subsystem's page print. */
export function GoodsReceiptPage({ print }: { print: PrintDocument }) {
  return (
    <ModuleGate moduleKey="shop_purchases">
      <ReceiptBody print={print} />
    </ModuleGate>
  );
}
