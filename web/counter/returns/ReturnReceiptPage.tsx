'use client';

import { useMemo } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Loader2 } from 'lucide-react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useNativeRouteParam, useShopPath, useShopRouter } from '@/foundation/shell';
import { Button, Card, CardContent, EmptyState, PageContainer, ShopNavLink } from '@/foundation/ui';
import { InvoicePreviewRoot, receiptPrintIdentity, ShopInvoicePrint, useShopInvoicePrint, useShopInvoiceTemplate } from '@/printing';
import { failureTextOf } from '@/counter/submit';
import { billDetailSubpath } from '../bills/billPaths';
import { formatBillTime } from '../bills/billTime';
import { receiptNetLabel, returnReceiptToShopInvoice } from './receiptInvoice';
import { replacementLinesOf, returnedLinesOf } from './returnTexts';
import type { ReturnReceipt, ReturnReceiptLine } from './returnTypes';

function count(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

function LineList({ lines, empty }: { lines: ReturnReceiptLine[]; empty: string }) {
  if (lines.length === 0) return <p className="text-muted-foreground">{empty}</p>;
  return (
    <ul className="grid gap-1">
      {lines.map((line) => (
        <li key={line.id} className="flex justify-between gap-2">
          <span>
            <span className="font-medium">{line.productName}</span>
            {line.size ? ` · ${line.size}` : ''}
            <span className="block text-xs text-muted-foreground">
              {line.returnQty} {line.unitLabel || 'pcs'} @ {formatINR(line.unitPricePaise ?? '0')}
              {line.barcode || line.sku ? ` · ${line.barcode || line.sku}` : ''}
            </span>
          </span>
          <span className="tabular-nums">{formatINR(line.lineRefundPaise ?? '0')}</span>
        </li>
      ))}
    </ul>
  );
}

function ReturnReceiptView() {
  const id = useNativeRouteParam('id');
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const orgName = useAuthStore((s) => s.activeOrganizationName);
  const timeZone = useAuthStore((s) => s.timezone);
  const { shopPath } = useShopPath();
  const { push } = useShopRouter();
  const template = useShopInvoiceTemplate('TAX');
  const ready = id !== '' && id !== '_' && orgId !== '';
  const receipt = useQuery({
    queryKey: [...queryKeys.modules.shop.returns(orgId, { receipt: id })],
    queryFn: ({ signal }) => apiFetch<ReturnReceipt>(`/api/v1/shop/returns/${encodeURIComponent(id)}`, { signal }),
    enabled: ready,
  });
  const data = receipt.data ?? null;
  const invoice = useMemo(() => (data ? returnReceiptToShopInvoice(data, orgName) : null), [data, orgName]);
  const { printInvoice, printing, PrintLayer } = useShopInvoicePrint({ invoice, invoiceKind: 'TAX' });

  if (!ready || receipt.isLoading) {
    return (
      <PageContainer className="py-4">
        <p className="flex items-center gap-2 py-10 text-sm text-muted-foreground">
          <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> Loading receipt...
        </p>
      </PageContainer>
    );
  }
  if (!data || !invoice) {
    return (
      <PageContainer className="py-4">
        <EmptyState title={receipt.error ? failureTextOf(receipt.error, 'Receipt not found') : 'Receipt not found'}>
          <ShopNavLink href={shopPath('/returns')} className="text-sm font-medium underline">
            Back to return history
          </ShopNavLink>
        </EmptyState>
      </PageContainer>
    );
  }
  const exchange = data.type === 'EXCHANGE';
  const returned = returnedLinesOf(data);
  const replaced = replacementLinesOf(data);
  const additional = BigInt(data.additionalPaidPaise ?? '0');
  const refund = BigInt(data.refundAmountPaise ?? '0');
  const net = receiptNetLabel(data);
  const method = data.refundMethod === 'CREDIT' ? 'Store credit' : data.refundMethod || 'Store credit';
  const saleId = data.shopSale?.id;
  const exchangeSaleId = data.exchangeSale?.id;

  return (
    <PageContainer width="wide" className="grid gap-4 py-4">
      <div className="flex flex-wrap justify-between gap-2">
        <Button variant="outline" onClick={() => push('/returns')}>
          Back
        </Button>
        <Button onClick={() => void printInvoice()} disabled={printing}>
          {exchange ? 'Print exchange invoice' : 'Print credit note'}
        </Button>
      </div>
      <div className="grid items-start gap-4 lg:grid-cols-[minmax(0,1fr)_24rem]">
        <Card>
          <CardContent className="grid gap-4 p-4 text-sm">
            <div>
              <div className="text-xl font-semibold">{data.returnNumber}</div>
              <div className="text-muted-foreground">
                {data.organization?.name || orgName} · {formatBillTime(data.createdAt, timeZone)}
              </div>
              <div className="mt-1 font-medium">{exchange ? 'Exchange receipt' : 'Return receipt'}</div>
              <div>Original bill {data.shopSale?.billNumber || '—'}</div>
              <div>
                Returned {count(returned.reduce((sum, line) => sum + line.returnQty, 0), 'item', 'items')}
                {exchange ? ` · Replaced with ${count(replaced.reduce((sum, line) => sum + line.returnQty, 0), 'item', 'items')}` : ''}
              </div>
              <div className="mt-1 text-lg font-semibold">
                {additional > 0n ? `Customer paid ${formatINR(additional)}` : refund > 0n ? `Refunded ${formatINR(refund)}` : 'No amount due'}
              </div>
            </div>
            <section>
              <h2 className="font-medium">Customer</h2>
              <div>{data.customerName || data.shopSale?.customerName || 'Walk-in'}</div>
              {data.customerPhone ? <div className="text-muted-foreground">{data.customerPhone}</div> : null}
            </section>
            <section>
              <h2 className="font-medium">Processed by</h2>
              <div>{data.staff?.name || data.staffName || data.createdBy?.name || '—'}</div>
            </section>
            <section>
              <h2 className="font-medium">
                Original bill {data.shopSale?.billNumber || '—'} on {formatBillTime(data.shopSale?.createdAt, timeZone)}
              </h2>
              {saleId ? (
                <ShopNavLink href={shopPath(billDetailSubpath('TAX', saleId))} className="text-primary hover:underline">
                  {data.shopSale?.billNumber || saleId.slice(0, 8)}
                </ShopNavLink>
              ) : null}
            </section>
            <section>
              <h2 className="font-medium">Reason</h2>
              <div>{(data.reason ?? '').toLowerCase().replace(/_/g, ' ') || '—'}</div>
            </section>
            <section>
              <h2 className="font-medium">Returned items</h2>
              <LineList lines={returned} empty="No items returned" />
            </section>
            {exchange ? (
              <section>
                <h2 className="font-medium">Replacement items</h2>
                <LineList lines={replaced} empty="No replacement recorded" />
              </section>
            ) : null}
            <section className="grid gap-1 border-t pt-3" data-testid="receipt-totals">
              <div className="flex justify-between">
                <span>Original item value</span>
                <span className="tabular-nums">{formatINR(data.returnValuePaise ?? '0')}</span>
              </div>
              {exchange ? (
                <div className="flex justify-between">
                  <span>Replacement value</span>
                  <span className="tabular-nums">{formatINR(data.exchangeValuePaise ?? '0')}</span>
                </div>
              ) : null}
              <div className="flex justify-between">
                <span>Additional paid</span>
                <span className="tabular-nums">{formatINR(data.additionalPaidPaise ?? '0')}</span>
              </div>
              <div className="flex justify-between">
                <span>Refund / credit</span>
                <span className="tabular-nums">{formatINR(data.refundAmountPaise ?? '0')}</span>
              </div>
              <div className="flex justify-between font-semibold">
                <span>{net === 'Refunded to customer' ? 'Given to customer' : net}</span>
                <span className="tabular-nums">{formatINR(additional > 0n ? additional : refund)}</span>
              </div>
              <div>Payment method: {method}</div>
              {data.notes ? <div>Notes: {data.notes}</div> : null}
              {exchangeSaleId ? (
                <div>
                  Linked exchange invoice:{' '}
                  <ShopNavLink href={shopPath(billDetailSubpath('TAX', exchangeSaleId))} className="text-primary hover:underline">
                    {data.exchangeSale?.billNumber || exchangeSaleId.slice(0, 8)}
                  </ShopNavLink>
                </div>
              ) : null}
            </section>
          </CardContent>
        </Card>
        <div className="overflow-x-auto rounded-lg border bg-muted/30 p-4">
          <div className="mx-auto w-fit">
            <InvoicePreviewRoot paperSize={template.paperSize} printMarginMm={template.printMarginMm} printIdentity={receiptPrintIdentity(invoice)} framed>
              <ShopInvoicePrint invoice={invoice} template={template} />
            </InvoicePreviewRoot>
          </div>
        </div>
      </div>
      <PrintLayer />
    </PageContainer>
  );
}

/** One return or exchange receipt, printable as its credit note or exchange invoice. */
export function ReturnReceiptPage() {
  return (
    <ModuleGate moduleKey="shop_sales">
      <ReturnReceiptView />
    </ModuleGate>
  );
}
