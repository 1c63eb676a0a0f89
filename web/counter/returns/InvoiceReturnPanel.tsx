'use client';

import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys, type CursorPage } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import { Badge, Button, Card, CardContent, CardHeader, CardTitle, ShopNavLink } from '@/foundation/ui';
import { returnReceiptSubpath } from '../bills/billPaths';
import { formatBillTime } from '../bills/billTime';
import { ReturnExchangeWizard } from './ReturnExchangeWizard';
import { panelLinesText, panelMoneyText, replacementLinesOf, returnedLinesOf } from './returnTexts';
import type { ReturnReceipt } from './returnTypes';

export interface InvoiceReturnPanelProps {
  saleId: string;
  billNumber?: string | null;
  customerName?: string | null;
  hideActions?: boolean;
  returnOpen: boolean;
  onReturnOpenChange: (open: boolean) => void;
  onCompleted?: () => void;
}

export function billReturnsUrl(saleId: string): string {
  return `/api/v1/shop/returns?shopSaleId=${encodeURIComponent(saleId)}`;
}

/** The returns and exchanges made against one bill, with the way to make another. */
export function InvoiceReturnPanel({ saleId, billNumber, customerName, hideActions, returnOpen, onReturnOpenChange, onCompleted }: InvoiceReturnPanelProps) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const timeZone = useAuthStore((s) => s.timezone);
  const { shopPath } = useShopPath();
  const returns = useQuery({
    queryKey: [...queryKeys.modules.shop.returns(orgId, { shopSaleId: saleId })],
    queryFn: ({ signal }) => apiFetch<CursorPage<ReturnReceipt>>(billReturnsUrl(saleId), { signal }),
    enabled: saleId !== '',
  });
  const items = returns.data?.items ?? [];
  return (
    <Card data-testid="return-panel">
      <CardHeader className="flex flex-row items-center justify-between gap-2 space-y-0 pb-2">
        <CardTitle className="text-base">Returns on this bill</CardTitle>
        {hideActions ? null : (
          <div className="flex gap-2">
            <Button size="sm" onClick={() => onReturnOpenChange(true)}>
              Return
            </Button>
            <ShopNavLink href={shopPath('/returns')} className="inline-flex h-8 items-center rounded-md border px-3 text-sm">
              History
            </ShopNavLink>
          </div>
        )}
      </CardHeader>
      <CardContent className="grid gap-2 text-sm">
        {returns.isLoading ? <p className="text-muted-foreground">Loading returns...</p> : null}
        {items.map((receipt) => (
          <div key={receipt.id} className="rounded-md border p-2" data-testid="bill-return">
            <div className="flex flex-wrap items-center gap-2">
              <ShopNavLink href={shopPath(returnReceiptSubpath(receipt.id))} className="font-medium text-primary hover:underline">
                {receipt.returnNumber}
              </ShopNavLink>
              <Badge variant={receipt.type === 'EXCHANGE' ? 'secondary' : 'outline'}>{receipt.type === 'EXCHANGE' ? 'Exchange' : 'Return'}</Badge>
              {receipt._pendingSync ? <Badge variant="outline">Sync pending</Badge> : null}
              <span className="text-xs text-muted-foreground">{formatBillTime(receipt.createdAt, timeZone)}</span>
            </div>
            <div>Returned: {panelLinesText(returnedLinesOf(receipt))}</div>
            {replacementLinesOf(receipt).length > 0 ? <div>Replacement: {panelLinesText(replacementLinesOf(receipt))}</div> : null}
            <div className="font-medium">{panelMoneyText(receipt)}</div>
          </div>
        ))}
      </CardContent>
      <ReturnExchangeWizard
        saleId={saleId}
        billNumber={billNumber}
        customerName={customerName}
        open={returnOpen}
        onOpenChange={onReturnOpenChange}
        onCompleted={() => {
          void returns.refetch();
          onCompleted?.();
        }}
      />
    </Card>
  );
}
