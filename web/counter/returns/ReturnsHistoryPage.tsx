'use client';

import { useMemo, useRef, useState } from 'react';
import { Loader2, Undo2 } from 'lucide-react';
import { apiFetch, queryKeys, useInfiniteShopList, buildCursorListUrl } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import { Badge, Button, Card, CardContent, EmptyState, Input, LoadMoreTrigger, PageContainer, PageHeader, ShopNavLink } from '@/foundation/ui';
import { CameraScanButton } from '@/counter/scan/CameraScanButton';
import { failureTextOf } from '@/counter/submit';
import { billDetailSubpath, returnReceiptSubpath } from '../bills/billPaths';
import { formatBillTime } from '../bills/billTime';
import { useBillAccess } from '../bills/useBillAccess';
import { ReturnExchangeWizard } from './ReturnExchangeWizard';
import { historyLineText, historyMoneyText, reasonText, receiptMatches, replacementLinesOf, returnedLinesOf, returnTotals } from './returnTexts';
import type { ReturnReceipt } from './returnTypes';

interface FoundSale {
  id: string;
  billNumber?: string | null;
  customerName?: string | null;
  invoiceKind?: string | null;
}

type Filter = 'ALL' | 'RETURN' | 'EXCHANGE';

function LookupCard({ onFound, retail }: { onFound: (sale: FoundSale) => void; retail: boolean }) {
  const [bill, setBill] = useState('');
  const [barcode, setBarcode] = useState('');
  const [busy, setBusy] = useState<'bill' | 'barcode' | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const billRef = useRef<HTMLInputElement>(null);
  const barcodeRef = useRef<HTMLInputElement>(null);
  // A camera scan looks its code up at once, before the field's new text is the state.
  const find = async (by: 'bill' | 'barcode', scanned?: string) => {
    const typed = scanned ?? (by === 'bill' ? bill : barcode);
    const value = by === 'bill' ? typed.trim().toUpperCase() : typed.trim();
    if (value === '') return setProblem(by === 'bill' ? 'Enter a bill number' : 'Scan or enter the product barcode');
    setBusy(by);
    setProblem(null);
    try {
      onFound(await apiFetch<FoundSale>(`/api/v1/shop/sales/lookup?${by}=${encodeURIComponent(value)}`));
    } catch (error) {
      setProblem(by === 'bill' ? failureTextOf(error, 'Could not find that bill') : 'Could not find a retail bill for this item');
    } finally {
      setBusy(null);
    }
  };
  return (
    <Card className="mb-4">
      <CardContent className="grid gap-4 p-4 md:grid-cols-2">
        <form
          className="grid gap-2"
          onSubmit={(event) => {
            event.preventDefault();
            void find('bill');
          }}
        >
          <div className="font-medium">Return or exchange by bill number</div>
          <p className="text-xs text-muted-foreground">
            Tax and all invoice types — enter the full bill number (e.g. INV-4-26-27-00018). Retail-only product barcode lookup is below when enabled.
          </p>
          <div className="flex gap-2">
            <Input ref={billRef} aria-label="Bill number" value={bill} onChange={(event) => setBill(event.target.value.toUpperCase())} placeholder="INV-4-26-27-00018" />
            <CameraScanButton
              scanInputRef={billRef}
              disabled={busy !== null}
              onCode={(code) => {
                setBill(code.toUpperCase());
                void find('bill', code);
              }}
            />
            <Button type="submit" disabled={busy !== null}>
              {busy === 'bill' ? 'Finding…' : 'Start return'}
            </Button>
          </div>
        </form>
        {retail ? (
          <form
            className="grid gap-2"
            onSubmit={(event) => {
              event.preventDefault();
              void find('barcode');
            }}
          >
            <div className="font-medium">Retail return by product barcode</div>
            <p className="text-xs text-muted-foreground">
              Finds the most recent retail bill with returnable quantity for this item. Tax invoices must use bill number above — not product barcode.
            </p>
            <div className="flex gap-2">
              <Input ref={barcodeRef} aria-label="Product barcode" value={barcode} onChange={(event) => setBarcode(event.target.value)} placeholder="Scan item barcode" />
              <CameraScanButton
                scanInputRef={barcodeRef}
                disabled={busy !== null}
                onCode={(code) => {
                  setBarcode(code);
                  void find('barcode', code);
                }}
              />
              <Button type="submit" variant="outline" disabled={busy !== null}>
                Find retail bill
              </Button>
            </div>
          </form>
        ) : null}
        {problem ? (
          <p role="alert" className="text-sm text-destructive md:col-span-2">
            {problem}
          </p>
        ) : null}
      </CardContent>
    </Card>
  );
}

function ReturnsHistory() {
  const access = useBillAccess();
  const orgId = access.orgId ?? '';
  const timeZone = useAuthStore((s) => s.timezone);
  const { shopPath } = useShopPath();
  const [filter, setFilter] = useState<Filter>('ALL');
  const [search, setSearch] = useState('');
  const [found, setFound] = useState<FoundSale | null>(null);
  const list = useInfiniteShopList<ReturnReceipt>({
    queryKey: [...queryKeys.modules.shop.returns(orgId, 'history')],
    buildUrl: (cursor) => buildCursorListUrl('/api/v1/shop/returns', { limit: 25 }, cursor),
    enabled: orgId !== '',
  });
  const totals = useMemo(() => returnTotals(list.items), [list.items]);
  const shown = list.items.filter((receipt) => (filter === 'ALL' || receipt.type === filter) && receiptMatches(receipt, search));
  const billPath = (receipt: ReturnReceipt) => {
    const id = receipt.shopSale?.id;
    return id ? shopPath(billDetailSubpath('TAX', id)) : null;
  };

  return (
    <PageContainer width="wide" className="py-4">
      <PageHeader
        title="Returns & exchanges"
        description="Every return and exchange is its own receipt. Original bills stay untouched."
        actions={
          <ShopNavLink href={shopPath('/invoices')} className="inline-flex h-9 items-center rounded-md border px-3 text-sm">
            Open invoices
          </ShopNavLink>
        }
      />
      {access.canReturn ? <LookupCard retail={access.retailAccess} onFound={setFound} /> : null}
      <div className="mb-4 grid grid-cols-2 gap-2 sm:grid-cols-4">
        {[
          ['Returns', String(totals.returns)],
          ['Exchanges', String(totals.exchanges)],
          ['Refunded', formatINR(totals.refundedPaise)],
          ['Collected on exchange', formatINR(totals.collectedPaise)],
        ].map(([label, value]) => (
          <Card key={label}>
            <CardContent className="p-3">
              <div className="text-xs text-muted-foreground">{label}</div>
              <div className="text-lg font-semibold tabular-nums">{value}</div>
            </CardContent>
          </Card>
        ))}
      </div>
      <div className="mb-3 flex flex-wrap items-center gap-2">
        {(
          [
            ['ALL', `All (${list.items.length})`],
            ['RETURN', `Returns (${totals.returns})`],
            ['EXCHANGE', `Exchanges (${totals.exchanges})`],
          ] as const
        ).map(([value, label]) => (
          <Button key={value} size="sm" variant={filter === value ? 'default' : 'outline'} onClick={() => setFilter(value)}>
            {label}
          </Button>
        ))}
        <Input
          className="max-w-sm"
          aria-label="Search returns"
          placeholder="Search receipt, bill, customer, staff, product or size…"
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
      </div>
      {list.isLoading ? (
        <p className="flex items-center gap-2 py-10 text-sm text-muted-foreground">
          <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> Loading returns...
        </p>
      ) : list.error ? (
        <p className="text-sm text-destructive">{list.error.message || 'Failed to load returns'}</p>
      ) : shown.length === 0 ? (
        list.items.length === 0 ? (
          <EmptyState icon={Undo2} title="No returns or exchanges yet" description="Open an invoice and use Return / Exchange to start one." />
        ) : (
          <EmptyState icon={Undo2} title="Nothing matches that search" description="Try a different search or filter." />
        )
      ) : (
        <ul className="grid gap-2" data-testid="returns-history">
          {shown.map((receipt) => {
            const bill = billPath(receipt);
            const replaced = replacementLinesOf(receipt);
            return (
              <li key={receipt.id} className="rounded-lg border p-3 text-sm">
                <div className="flex flex-wrap items-center gap-2">
                  <ShopNavLink href={shopPath(returnReceiptSubpath(receipt.id))} className="font-medium text-primary hover:underline">
                    {receipt.returnNumber}
                  </ShopNavLink>
                  <Badge variant={receipt.type === 'EXCHANGE' ? 'secondary' : 'outline'}>{receipt.type === 'EXCHANGE' ? 'Exchange' : 'Return'}</Badge>
                  {receipt._pendingSync ? <Badge variant="outline">Sync pending</Badge> : null}
                  <span className="text-xs text-muted-foreground">{formatBillTime(receipt.createdAt, timeZone)}</span>
                  {receipt.shopSale?.billNumber ? (
                    bill ? (
                      <ShopNavLink href={bill} className="text-xs hover:underline">
                        Bill {receipt.shopSale.billNumber}
                      </ShopNavLink>
                    ) : (
                      <span className="text-xs">Bill {receipt.shopSale.billNumber}</span>
                    )
                  ) : null}
                </div>
                <div>
                  {returnedLinesOf(receipt).map(historyLineText).join(', ') || '—'}
                  {replaced.length > 0 ? ` → ${replaced.map(historyLineText).join(', ')}` : ''}
                </div>
                <div className="text-xs text-muted-foreground">
                  {receipt.customerName || receipt.shopSale?.customerName || 'Walk-in'} · {reasonText(receipt.reason)} · {receipt.staff?.name || receipt.staffName || receipt.createdBy?.name || '—'}
                </div>
                <div className="font-medium">{historyMoneyText(receipt)}</div>
              </li>
            );
          })}
        </ul>
      )}
      <LoadMoreTrigger hasMore={list.hasNextPage} isLoading={list.isFetchingNextPage} onLoadMore={() => void list.fetchNextPage()} />
      {found ? (
        <ReturnExchangeWizard
          saleId={found.id}
          billNumber={found.billNumber}
          customerName={found.customerName}
          open
          onOpenChange={(open) => (open ? undefined : setFound(null))}
          onCompleted={() => void list.refetch()}
        />
      ) : null}
    </PageContainer>
  );
}

/** Every return and exchange of the shop, with the way to start one from a bill number or barcode. */
export function ReturnsHistoryPage() {
  return (
    <ModuleGate moduleKey="shop_sales">
      <ReturnsHistory />
    </ModuleGate>
  );
}
