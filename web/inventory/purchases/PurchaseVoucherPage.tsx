'use client';

import { useState, type ReactNode } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { ArrowLeft, Printer } from 'lucide-react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { paiseFromWire, paiseToRupeeText } from '@/foundation/money';
import { ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useNativeRouteParam, useShopPath, useShopRouter } from '@/foundation/shell';
import { Badge, Button, Card, CardContent, Input, Label, PageContainer, PageHeader, ShopNavLink, Textarea, useToast } from '@/foundation/ui';
import { initialRowsFromLines } from '../labels/batchRows';
import { BarcodePrintDialog } from '../labels/BarcodePrintDialog';
import { useLabelBranding } from '../labels/useLabelSetup';
import { useCanManagePurchases } from '../suppliers/useSuppliers';
import { clearPurchaseKey } from './purchaseKey';
import { purchaseDateLabel, statusLabel, voucherNumberLabel } from './purchaseLabels';
import { PurchaseLedgerSummary } from './PurchaseLedgerSummary';
import { PurchasePostConfirmDialog, type DuplicateBill, type PostConfirmation } from './PurchasePostConfirmDialog';
import { SUPPLIER_PAYMENT_METHODS } from './purchaseTerms';
import type { ShopPurchase } from './shopPurchase';
import { recordPath } from './recordPath';

const p = (value: string | null | undefined) => (value ? paiseFromWire(value) : 0n);

function failure(error: unknown, fallback: string) {
  return error instanceof Error && error.message ? error.message : fallback;
}

interface TdsAnswer {
  requiresTdsConfirm?: boolean;
  preview?: { basePaise: string; amountPaise: string; rateBps: number; sectionCode: string; description: string; partyName: string };
  purchase?: ShopPurchase;
}

function PaymentHistory({ purchase, canManage, onChanged }: { purchase: ShopPurchase; canManage: boolean; onChanged: (p: ShopPurchase) => void }) {
  const { toast } = useToast();
  const [amount, setAmount] = useState('');
  const [method, setMethod] = useState<string>('CASH');
  const [reference, setReference] = useState('');
  const [busy, setBusy] = useState(false);
  const balance = p(purchase.totalPaise) - p(purchase.paidAmountPaise);
  const canPay = canManage && purchase.status === 'ACTIVE' && balance > 0n;
  if (purchase.payments.length === 0 && !canPay) return null;
  const send = async (confirmTds: boolean): Promise<void> => {
    const answer = await apiFetch<TdsAnswer>(`/api/v1/shop/purchases/${encodeURIComponent(purchase.id)}/payments`, {
      method: 'POST',
      body: JSON.stringify({ amountRupees: Number(amount), paymentMethod: method, notes: reference.trim() || null, confirmTds }),
    });
    if (answer.requiresTdsConfirm) {
      const preview = answer.preview;
      if (!preview || !/^\d+$/.test(preview.basePaise) || !/^\d+$/.test(preview.amountPaise)) {
        toast({ title: 'Could not show TDS confirmation — try again', variant: 'destructive' });
        return;
      }
      const text = `TDS u/s ${preview.sectionCode} (${preview.description}) for ${preview.partyName}:\n\nPayment: ${formatINR(preview.basePaise)} · TDS ${preview.rateBps / 100}%: ${formatINR(preview.amountPaise)}\n\nRecord payment with TDS withheld?`;
      if (window.confirm(text)) await send(true);
      return;
    }
    if (answer.purchase) {
      onChanged(answer.purchase);
      setAmount('');
      setReference('');
    }
  };
  const record = async () => {
    if (!(Number(amount) > 0)) {
      toast({ title: 'Enter a valid payment amount', variant: 'destructive' });
      return;
    }
    setBusy(true);
    try {
      await send(false);
    } catch (error) {
      toast({ title: 'Failed to add payment', description: failure(error, 'Try again'), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };
  return (
    <Card>
      <CardContent className="space-y-2 p-4 text-sm">
        <h2 className="font-semibold">Payment history</h2>
        {purchase.payments.length === 0 ? <p className="text-muted-foreground">No payments recorded yet.</p> : null}
        {purchase.payments.map((payment) => (
          <div key={payment.id} className="flex justify-between border-b py-1">
            <span>{formatINR(payment.amountPaise)} <span className="text-muted-foreground">{`${payment.paymentMethod} · ${payment.createdBy?.name ?? '—'}`}</span>{payment.notes ? ` · ${payment.notes}` : ''}</span>
            <span className="text-muted-foreground">{new Date(payment.createdAt).toLocaleString('en-IN')}</span>
          </div>
        ))}
        {canPay ? (
          <div className="space-y-2 pt-2">
            <p className="font-medium">Record supplier payment (posts to AP in ledger)</p>
            <div className="grid gap-2 sm:grid-cols-3">
              <div><Label htmlFor="pay-amount">Amount (₹)</Label><Input id="pay-amount" inputMode="decimal" value={amount} placeholder={paiseToRupeeText(balance)} onChange={(e) => setAmount(e.target.value)} /></div>
              <div><Label htmlFor="pay-method">Method</Label>
                <select id="pay-method" className="h-10 w-full rounded-md border bg-background px-3" value={method} onChange={(e) => setMethod(e.target.value)}>
                  {SUPPLIER_PAYMENT_METHODS.map((m) => <option key={m} value={m}>{m}</option>)}
                </select>
              </div>
              <div><Label htmlFor="pay-ref">Reference (optional)</Label><Input id="pay-ref" value={reference} placeholder="UPI ref, cheque no., NEFT UTR" onChange={(e) => setReference(e.target.value)} /></div>
            </div>
            <Button disabled={busy} onClick={() => void record()}>Record payment</Button>
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}

function VoucherBody({ cameraScanner }: PurchaseVoucherPageProps) {
  const id = useNativeRouteParam('id');
  const { shopPath } = useShopPath();
  const { push } = useShopRouter();
  const { toast } = useToast();
  const client = useQueryClient();
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const canManage = useCanManagePurchases();
  const key = [...queryKeys.modules.shop.purchases(orgId), 'detail', id];
  const query = useQuery({
    queryKey: key,
    queryFn: ({ signal }) => apiFetch<ShopPurchase>(`/api/v1/shop/purchases/${encodeURIComponent(id)}`, { signal }),
    enabled: orgId !== '' && id !== '' && id !== '_',
  });
  const [notes, setNotes] = useState<string | null>(null);
  const [confirming, setConfirming] = useState<DuplicateBill | null | false>(false);
  const [busy, setBusy] = useState(false);
  const [printing, setPrinting] = useState(false);
  const { branding, orgSettings } = useLabelBranding();
  const purchase = query.data;
  const refresh = () => {
    void client.invalidateQueries({ queryKey: queryKeys.modules.shop.purchases(orgId) });
    void client.invalidateQueries({ queryKey: queryKeys.modules.shop.inventory(orgId) });
  };
  const replace = (next: ShopPurchase) => client.setQueryData(key, next);

  const header = (
    <>
      <ShopNavLink href={shopPath('purchases')} className="mb-3 inline-flex items-center gap-1 text-sm text-muted-foreground hover:underline"><ArrowLeft className="h-4 w-4" /> Back</ShopNavLink>
      <output data-route-param="id" className="sr-only">{id}</output>
      <PageHeader title="Purchase voucher" description={purchase ? `${purchase.purchaseNumber ?? '—'} · ${purchase.supplier.name}` : undefined} />
    </>
  );
  if (query.isLoading) return <PageContainer>{header}<p className="text-muted-foreground">Loading purchase...</p></PageContainer>;
  if (!purchase) return <PageContainer>{header}<p>{query.error ? failure(query.error, 'Not found') : 'Not found'}</p></PageContainer>;

  const draft = purchase.status === 'DRAFT';
  const posted = purchase.status === 'ACTIVE';
  const linked = purchase.items.filter((item) => item.inventoryItemId);

  const startPost = async () => {
    let duplicate: DuplicateBill | null = null;
    if (purchase.billNumber && purchase.supplierId) {
      try {
        const params = new URLSearchParams({ supplierId: purchase.supplierId, billNumber: purchase.billNumber, excludePurchaseId: purchase.id });
        duplicate = await apiFetch<DuplicateBill | null>(`/api/v1/shop/purchases/duplicate-check?${params.toString()}`);
      } catch {
        duplicate = null;
      }
    }
    setConfirming(duplicate);
  };
  const post = async (confirmation: PostConfirmation) => {
    if (busy) return;
    setBusy(true);
    try {
      const answer = await apiFetch<ShopPurchase>(`/api/v1/shop/purchases/${encodeURIComponent(purchase.id)}/post`, { method: 'POST', body: JSON.stringify(confirmation) });
      clearPurchaseKey(window.sessionStorage);
      replace(answer);
      refresh();
      setConfirming(false);
      toast({ title: 'Purchase posted', description: `${answer.purchaseNumber ?? ''} — stock and ledger updated`, variant: 'success' });
    } catch (error) {
      toast({ title: 'Failed to post purchase', description: failure(error, 'Try again'), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };
  const remove = async () => {
    const question = draft
      ? 'Discard this draft purchase?'
      : 'Cancel this purchase? Stock and weighted cost will be reversed, and ledger entries will be voided if Books is enabled.';
    if (!window.confirm(question)) return;
    setBusy(true);
    try {
      await apiFetch(`/api/v1/shop/purchases/${encodeURIComponent(purchase.id)}`, { method: 'DELETE' });
      refresh();
      push('purchases');
    } catch (error) {
      toast({ title: draft ? 'Could not discard draft' : 'Could not cancel purchase', description: failure(error, 'Try again'), variant: 'destructive' });
      setBusy(false);
    }
  };
  const saveNotes = async () => {
    try {
      replace(await apiFetch<ShopPurchase>(`/api/v1/shop/purchases/${encodeURIComponent(purchase.id)}`, { method: 'PATCH', body: JSON.stringify({ notes }) }));
      setNotes(null);
      toast({ title: 'Notes saved', variant: 'success' });
    } catch {
      toast({ title: 'Failed to save notes', variant: 'destructive' });
    }
  };
  const totals = {
    subtotalPaise: p(purchase.subtotalPaise),
    discountPaise: p(purchase.discountPaise),
    taxPaise: p(purchase.taxPaise),
    extraChargesPaise: p(purchase.extraChargesPaise),
    totalPaise: p(purchase.totalPaise),
    paidPaise: p(purchase.paidAmountPaise),
    stored: { cgstPaise: p(purchase.cgstPaise), sgstPaise: p(purchase.sgstPaise), igstPaise: p(purchase.igstPaise), supplyType: purchase.supplyType },
  };

  return (
    <PageContainer>
      {header}
      <div className="grid gap-4 lg:grid-cols-3">
        <Card className="lg:col-span-2">
          <CardContent className="space-y-3 p-4 text-sm">
            <div className="flex flex-wrap items-start justify-between gap-2">
              <div>
                <h2 className="text-lg font-semibold">Purchase invoice</h2>
                <p>{purchaseDateLabel(purchase.purchaseDate)} · {voucherNumberLabel(purchase)}</p>
                <p>Supplier bill: {purchase.billNumber ?? '—'}</p>
              </div>
              <div className="flex flex-wrap gap-1">
                <Badge variant={draft ? 'outline' : purchase.status === 'CANCELLED' ? 'destructive' : 'secondary'}>{statusLabel(purchase.status)}</Badge>
                <Badge variant="outline">{statusLabel(purchase.paymentStatus)}</Badge>
                {purchase.booksPosted === true ? <Badge>Ledger posted</Badge> : purchase.booksPosted === false ? <Badge variant="outline">Not in ledger</Badge> : null}
                {purchase._pendingSync ? <Badge variant="outline">Sync pending</Badge> : null}
              </div>
            </div>
            <div>
              <p className="font-medium">{purchase.supplier.name}</p>
              {purchase.supplier.gstNumber ? <p>GSTIN {purchase.supplier.gstNumber}</p> : null}
              {purchase.supplier.address ? <p>{purchase.supplier.address}</p> : null}
              {purchase.supplier.phone ? <p>{purchase.supplier.phone}</p> : null}
              <div className="flex gap-3">
                {purchase.supplierId ? <ShopNavLink href={shopPath(recordPath('purchases/suppliers', purchase.supplierId))} className="underline">Supplier ledger</ShopNavLink> : null}
                <ShopNavLink href="/books?area=accounts&section=parties" className="underline">View supplier in Books</ShopNavLink>
              </div>
            </div>
            <div>
              <p className="font-medium">Document</p>
              {purchase.matchStatus && purchase.matchStatus !== 'PENDING' ? (
                <p>Order match: <span className={purchase.matchStatus === 'MISMATCH' ? 'font-semibold text-destructive' : ''}>{purchase.matchStatus}</span></p>
              ) : null}
              {purchase.purchaseOrder ? <p>PO: <ShopNavLink href={shopPath(recordPath('purchases/orders', purchase.purchaseOrder.id))} className="underline">{purchase.purchaseOrder.orderNumber}</ShopNavLink></p> : null}
              {purchase.goodsReceipt ? <p>GRN: <ShopNavLink href={shopPath(recordPath('purchases/receipts', purchase.goodsReceipt.id))} className="underline">{purchase.goodsReceipt.receiptNumber}</ShopNavLink></p> : null}
              <p>Recorded by {purchase.createdBy?.name ?? '—'}</p>
            </div>
            <div className="overflow-x-auto">
              <table className="w-full">
                <thead className="border-b text-left"><tr>{['#', 'Description', 'HSN', 'Qty', 'Rate', 'GST %', 'Amount'].map((h) => <th key={h} className="px-2 py-1 font-medium">{h}</th>)}</tr></thead>
                <tbody>
                  {purchase.items.map((item, index) => (
                    <tr key={item.id} className="border-b">
                      <td className="px-2 py-1">{index + 1}</td>
                      <td className="px-2 py-1">{item.productName}{item.barcode ? <span className="block text-xs text-muted-foreground">{item.barcode}</span> : null}</td>
                      <td className="px-2 py-1">{item.hsnSac ?? '—'}</td>
                      <td className="px-2 py-1 tabular-nums">{item.quantity}</td>
                      <td className="px-2 py-1 tabular-nums">{formatINR(item.ratePaise)}</td>
                      <td className="px-2 py-1">{item.gstRatePercent ?? '—'}</td>
                      <td className="px-2 py-1 tabular-nums">{formatINR(item.lineTotalPaise)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          </CardContent>
        </Card>
        <div className="space-y-4">
          <Card><CardContent className="p-4"><PurchaseLedgerSummary {...totals} paymentTerms={purchase.paymentTerms} dueDate={purchase.dueDate} booksPosted={purchase.booksPosted} /></CardContent></Card>
          <Card>
            <CardContent className="space-y-2 p-4 text-sm">
              <h2 className="font-semibold">Notes</h2>
              {notes === null ? (
                <>
                  <p className="whitespace-pre-wrap">{purchase.notes ?? '—'}</p>
                  {posted && canManage ? <Button size="sm" variant="outline" onClick={() => setNotes(purchase.notes ?? '')}>Edit notes</Button> : null}
                </>
              ) : (
                <>
                  <Textarea value={notes} onChange={(e) => setNotes(e.target.value)} />
                  <div className="flex gap-2"><Button size="sm" onClick={() => void saveNotes()}>Save notes</Button><Button size="sm" variant="outline" onClick={() => setNotes(null)}>Cancel</Button></div>
                </>
              )}
            </CardContent>
          </Card>
          <Card>
            <CardContent className="space-y-2 p-4 text-sm">
              <h2 className="font-semibold">Inventory</h2>
              <p>Stock and weighted-average cost updated on save. Sell price updated when entered on purchase.</p>
              {linked.length > 0 ? (
                <Button size="sm" variant="outline" onClick={() => setPrinting(true)}>
                  <Printer className="mr-1 h-4 w-4" />
                  Print barcodes
                </Button>
              ) : null}
            </CardContent>
          </Card>
          {canManage && draft ? (
            <div className="flex flex-wrap gap-2">
              <ShopNavLink href={shopPath(`purchases/new?draftId=${encodeURIComponent(purchase.id)}`)}><Button variant="outline">Edit draft</Button></ShopNavLink>
              <Button variant="outline" disabled={busy} onClick={() => void remove()}>Discard draft</Button>
              <Button disabled={busy} onClick={() => void startPost()}>Post to ledger</Button>
            </div>
          ) : null}
          {canManage && posted ? (
            <div className="space-y-2">
              <Button variant="destructive" disabled={busy} onClick={() => void remove()}>Cancel purchase</Button>
              <p className="text-xs text-muted-foreground">Posted purchases are locked — only notes can be edited, or cancel and re-enter.</p>
            </div>
          ) : null}
        </div>
      </div>
      <div className="mt-4"><PaymentHistory purchase={purchase} canManage={canManage} onChanged={replace} /></div>
      {printing ? <BarcodePrintDialog branding={branding} orgSettings={orgSettings} initialRows={initialRowsFromLines(linked)} cameraScanner={cameraScanner} onClose={() => setPrinting(false)} /> : null}
      {confirming !== false ? (
        <PurchasePostConfirmDialog
          open
          supplierName={purchase.supplier.name}
          billNumber={purchase.billNumber}
          purchaseDate={purchase.purchaseDate}
          lines={purchase.items.map((item) => ({ ...item, rateRupees: paiseToRupeeText(p(item.ratePaise)) }))}
          enteredTaxRupees={paiseToRupeeText(p(purchase.taxPaise))}
          totals={totals}
          duplicate={confirming}
          booksKept={purchase.booksPosted !== false}
          busy={busy}
          onClose={() => setConfirming(false)}
          onConfirm={(c) => void post(c)}
        />
      ) : null}
    </PageContainer>
  );
}

export interface PurchaseVoucherPageProps {
  /** The camera scanner for the label dialog's quick add, where the page has one. */
  cameraScanner?: (onCode: (code: string) => void) => ReactNode;
}

export function PurchaseVoucherPage({ cameraScanner }: PurchaseVoucherPageProps = {}) {
  return (
    <ModuleGate moduleKey="shop_purchases">
      <VoucherBody cameraScanner={cameraScanner} />
    </ModuleGate>
  );
}
