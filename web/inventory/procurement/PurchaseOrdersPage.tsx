'use client';

import { ClipboardList } from 'lucide-react';
import { ModuleGate } from '@/foundation/org';
import { useShopPath } from '@/foundation/shell';
import { Badge, Button, Card, CardContent, EmptyState, PageContainer, PageHeader, ShopNavLink } from '@/foundation/ui';
import { useCanManagePurchases } from '../suppliers/useSuppliers';
import { recordPath } from '../purchases/recordPath';
import { failureText, usePurchaseOrders } from './procurementQueries';
import { procurementDateText, procurementStatusText } from './procurementRules';

function OrdersBody() {
  const { shopPath } = useShopPath();
  const canManage = useCanManagePurchases();
  const orders = usePurchaseOrders();
  return (
    <PageContainer>
      <PageHeader
        title="Orders to supplier"
        description="Purchase orders before goods arrive"
        actions={canManage ? <ShopNavLink href={shopPath('purchases/orders/new')}><Button>New order</Button></ShopNavLink> : null}
      />
      {orders.isLoading ? (
        <p className="text-muted-foreground">Loading orders…</p>
      ) : orders.error ? (
        <p className="text-destructive">{failureText(orders.error, 'Failed to load orders')}</p>
      ) : (orders.data ?? []).length === 0 ? (
        <EmptyState icon={ClipboardList} title="No purchase orders yet" description="Create an order when you place a request with a supplier." />
      ) : (
        <div className="grid gap-3 md:grid-cols-2">
          {(orders.data ?? []).map((order) => (
            <ShopNavLink key={order.id} href={shopPath(recordPath('purchases/orders', order.id))} className="block">
              <Card className="hover:bg-muted/30">
                <CardContent className="flex items-start justify-between gap-2 p-4 text-sm">
                  <div>
                    <p className="font-semibold">{order.orderNumber}</p>
                    <p>{order.supplier.name}</p>
                    <p className="text-muted-foreground">{procurementDateText(order.orderDate)}</p>
                  </div>
                  <Badge variant={order.status === 'CANCELLED' ? 'destructive' : 'outline'}>{procurementStatusText(order.status)}</Badge>
                </CardContent>
              </Card>
            </ShopNavLink>
          ))}
        </div>
      )}
    </PageContainer>
  );
}

export function PurchaseOrdersPage() {
  return (
    <ModuleGate moduleKey="shop_purchases">
      <OrdersBody />
    </ModuleGate>
  );
}
