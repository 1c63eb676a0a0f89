'use client';

import { PackageCheck } from 'lucide-react';
import { ModuleGate } from '@/foundation/org';
import { useShopPath } from '@/foundation/shell';
import { Button, Card, CardContent, EmptyState, PageContainer, PageHeader, ShopNavLink } from '@/foundation/ui';
import { useCanManagePurchases } from '../suppliers/useSuppliers';
import { recordPath } from '../purchases/recordPath';
import { failureText, useGoodsReceipts } from './procurementQueries';
import { procurementDateText, procurementStatusText } from './procurementRules';

function ReceiptsBody() {
  const { shopPath } = useShopPath();
  const canManage = useCanManagePurchases();
  const receipts = useGoodsReceipts();
  return (
    <PageContainer>
      <PageHeader
        title="Goods received"
        description="Record stock when deliveries arrive"
        actions={canManage ? <ShopNavLink href={shopPath('purchases/receipts/new')}><Button>Record receipt</Button></ShopNavLink> : null}
      />
      {receipts.isLoading ? (
        <p className="text-muted-foreground">Loading receipts…</p>
      ) : receipts.error ? (
        <p className="text-destructive">{failureText(receipts.error, 'Failed to load receipts')}</p>
      ) : (receipts.data ?? []).length === 0 ? (
        <EmptyState icon={PackageCheck} title="No goods receipts yet" description="Record a receipt when stock arrives from a supplier." />
      ) : (
        <div className="grid gap-3 md:grid-cols-2">
          {(receipts.data ?? []).map((receipt) => (
            <ShopNavLink key={receipt.id} href={shopPath(recordPath('purchases/receipts', receipt.id))} className="block">
              <Card className="hover:bg-muted/30">
                <CardContent className="space-y-0.5 p-4 text-sm">
                  <p className="font-semibold">{receipt.receiptNumber}</p>
                  <p>{receipt.supplier.name}</p>
                  {receipt.purchaseOrder ? <p className="text-muted-foreground">{`PO ${receipt.purchaseOrder.orderNumber}`}</p> : null}
                  <p className="text-muted-foreground">{procurementDateText(receipt.receiptDate)}</p>
                  <p>{`${receipt.lines.length} line(s) · ${procurementStatusText(receipt.status)}`}</p>
                </CardContent>
              </Card>
            </ShopNavLink>
          ))}
        </div>
      )}
    </PageContainer>
  );
}

export function GoodsReceiptsPage() {
  return (
    <ModuleGate moduleKey="shop_purchases">
      <ReceiptsBody />
    </ModuleGate>
  );
}
