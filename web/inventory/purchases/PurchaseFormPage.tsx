'use client';

import { useEffect, useRef, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatPhoneInput, normalizeGstin } from '@/foundation/fields';
import { formatINR } from '@/foundation/format';
import { paiseToRupeeText, rupeesToPaise, sanitizeRupeeInput } from '@/foundation/money';
import { ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopRouter } from '@/foundation/shell';
import { Button, Card, CardContent, Input, Label, PageContainer, PageHeader, Textarea, useToast } from '@/foundation/ui';
import { variantDisplayName } from '../variants';
import { useGoodsReceipts, usePurchaseOrders } from '../procurement/procurementQueries';
import { orderOptionText } from '../procurement/procurementRules';
import { SupplierDetails } from './SupplierDetails';
import { readSimilarProducts } from '../products/productForm';
import { LinkOrCreateDialog, type LinkOrCreateDialogProps } from './LinkOrCreateDialog';
import { applyResolution, linkCandidates, resolvesWithoutAsking, type LineResolution, type LinkableVariant } from './linkOrCreate';
import { useCanManagePurchases, useSuppliers } from '../suppliers/useSuppliers';
import { addLineProblem, formTotals, isValidLine, lineAmountText, mergeLine, paidRupeesFor, requestLines, type FormLine } from './purchaseForm';
import { clearPurchaseKey, purchaseKeyFor } from './purchaseKey';
import { PurchasePostConfirmDialog, type DuplicateBill, type PostConfirmation } from './PurchasePostConfirmDialog';
import { dueDateForTerms, paymentIntent, paymentTerms, PURCHASE_PAYMENT_METHODS, type PaymentIntentValue } from './purchaseTerms';
import type { PurchaseRequestLine, ShopPurchase } from './shopPurchase';
import { recordPath } from './recordPath';

interface StockRow {
  id: string;
  productId?: string | null;
  name?: string | null;
  productName?: string | null;
  size?: string | null;
  variantLabel?: string | null;
  color?: string | null;
  barcode?: string | null;
  hsnSac?: string | null;
  costPaise?: string | null;
  sellPaise?: string | null;
  gstRatePercent?: number | null;
}

const today = () => new Date().toISOString().slice(0, 10);
const rupeesOf = (paise: string | null | undefined) => (paise && /^\d+$/.test(paise) ? paiseToRupeeText(BigInt(paise)) : '');
let lineSeq = 0;
const emptyEditor = (): FormLine => ({ key: `line-${++lineSeq}`, inventoryItemId: null, productName: '', size: '', hsnSac: '', costCodeLetter: '', quantity: '', rateRupees: '', gstRatePercent: '', sellRupees: '' });

function failure(error: unknown, fallback: string) {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** A search over the shop's stock for the line being added (at most 12 results, nothing until typed). */
function StockSearch({ onPick }: { onPick: (row: StockRow) => void }) {
  const [text, setText] = useState('');
  const [found, setFound] = useState<{ text: string; rows: StockRow[] } | null>(null);
  useEffect(() => {
    const q = text.trim();
    if (q === '') return;
    const controller = new AbortController();
    const timer = window.setTimeout(() => {
      apiFetch<{ data: StockRow[] }>(`/api/v1/shop/inventory?q=${encodeURIComponent(q)}&limit=12`, { signal: controller.signal })
        .then((page) => setFound({ text: q, rows: (page.data ?? []).slice(0, 12) }))
        .catch(() => setFound({ text: q, rows: [] }));
    }, 250);
    return () => {
      controller.abort();
      window.clearTimeout(timer);
    };
  }, [text]);
  const rows = text.trim() !== '' && found ? found.rows : null;
  return (
    <div className="space-y-1">
      <Label htmlFor="stock-search">Pick from stock</Label>
      <Input id="stock-search" value={text} onChange={(e) => setText(e.target.value)} placeholder="Name, barcode, size, or price…" />
      {rows !== null ? (
        <ul className="max-h-56 overflow-y-auto rounded border" role="listbox">
          {rows.length === 0 ? <li className="p-2 text-sm text-muted-foreground">No matching product</li> : null}
          {rows.map((row) => (
            <li key={row.id}>
              <button type="button" className="flex w-full justify-between gap-2 p-2 text-left text-sm hover:bg-muted" onClick={() => { onPick(row); setText(''); }}>
                <span>{variantDisplayName(row)}</span>
                <span className="text-muted-foreground">{row.costPaise ? `cost ${formatINR(row.costPaise)}` : ''}</span>
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

function linesOfDraft(draft: ShopPurchase): FormLine[] {
  return draft.items.map((item) => ({
    key: `line-${++lineSeq}`, inventoryItemId: item.inventoryItemId, productName: item.productName, size: item.lineSize ?? '', hsnSac: item.hsnSac ?? '',
    costCodeLetter: item.costCodeLetter ?? '', quantity: String(item.quantity), rateRupees: rupeesOf(item.ratePaise),
    gstRatePercent: item.gstRatePercent ? String(item.gstRatePercent) : '', sellRupees: rupeesOf(item.sellPricePaise),
  }));
}

const amountOrBlank = (paise: string) => (rupeesOf(paise) === '0.00' ? '' : rupeesOf(paise));

function FormBody({ draft }: { draft: ShopPurchase | null }) {
  const { toast } = useToast();
  const { push } = useShopRouter();
  const client = useQueryClient();
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const suppliers = useSuppliers();
  // The shop's own GSTIN decides, with the supplier's, whether the bill is inter-state.
  const books = useQuery({
    queryKey: ['org', orgId, 'books-status', 'gstin'],
    queryFn: ({ signal }) => apiFetch<{ gstin?: string | null }>('/api/v1/books/status', { signal }),
    enabled: orgId !== '',
    retry: false,
  });
  const draftId = draft?.id ?? null;
  const [supplierId, setSupplierId] = useState(draft?.supplierId ?? '');
  const [newSupplier, setNewSupplier] = useState({ name: '', phone: '', gstNumber: '', address: '' });
  const [purchaseDate, setPurchaseDate] = useState(draft ? draft.purchaseDate.slice(0, 10) : today());
  const [billNumber, setBillNumber] = useState(draft?.billNumber ?? '');
  const [terms, setTerms] = useState(draft?.paymentTerms ?? 'COD');
  const [dueDate, setDueDate] = useState(draft ? (draft.dueDate ?? '') : (dueDateForTerms(today(), 'COD') ?? ''));
  const [lines, setLines] = useState<FormLine[]>(() => (draft ? linesOfDraft(draft) : []));
  const [editor, setEditor] = useState<FormLine>(emptyEditor());
  const [editingKey, setEditingKey] = useState<string | null>(null);
  const [pickedLabel, setPickedLabel] = useState<string | null>(null);
  const [inclusive, setInclusive] = useState(draft ? draft.items.some((item) => item.taxInclusive) : false);
  const [intent, setIntent] = useState<PaymentIntentValue>('credit');
  const [paid, setPaid] = useState('');
  const [discount, setDiscount] = useState(draft ? amountOrBlank(draft.discountPaise) : '');
  const [totalGst, setTotalGst] = useState(draft ? amountOrBlank(draft.taxPaise) : '');
  const [freight, setFreight] = useState(draft ? amountOrBlank(draft.extraChargesPaise) : '');
  const [method, setMethod] = useState('CASH');
  const [orderId, setOrderId] = useState(draft?.purchaseOrder?.id ?? '');
  const [receiptId, setReceiptId] = useState(draft?.goodsReceipt?.id ?? '');
  const [notes, setNotes] = useState(draft?.notes ?? '');
  const [confirming, setConfirming] = useState<DuplicateBill | null | false>(false);
  const [busy, setBusy] = useState<'draft' | 'post' | null>(null);
  const running = useRef(false);
  const [asking, setAsking] = useState<{ question: Omit<LinkOrCreateDialogProps, 'onResolve' | 'onCancel'>; settle: (answer: LineResolution | null) => void } | null>(null);

  const totals = formTotals(lines, inclusive, discount, totalGst, freight);
  const supplier = (suppliers.data ?? []).find((s) => s.id === supplierId) ?? null;
  const orders = usePurchaseOrders(supplierId);
  const receipts = useGoodsReceipts(supplierId);
  // Another supplier's order or receipt cannot belong to this bill.
  const chooseSupplier = (value: string) => {
    setSupplierId(value);
    setOrderId('');
    setReceiptId('');
  };
  const changeDate = (value: string) => { setPurchaseDate(value); setDueDate(dueDateForTerms(value, terms) ?? ''); };
  const changeTerms = (value: string) => { setTerms(value); setDueDate(dueDateForTerms(purchaseDate, value) ?? ''); };

  const pick = (row: StockRow) => {
    setEditor((e) => ({
      ...e, inventoryItemId: row.id, productName: variantDisplayName(row), size: row.size ?? '', hsnSac: row.hsnSac ?? '',
      rateRupees: rupeesOf(row.costPaise), sellRupees: rupeesOf(row.sellPaise), gstRatePercent: row.gstRatePercent ? String(row.gstRatePercent) : e.gstRatePercent,
    }));
    setPickedLabel(variantDisplayName(row));
  };
  const addLine = () => {
    const problem = addLineProblem(editor);
    if (problem) {
      toast({ title: problem, variant: 'destructive' });
      return;
    }
    setLines((current) => (editingKey ? current.map((line) => (line.key === editingKey ? { ...editor, key: editingKey } : line)) : mergeLine(current, editor)));
    setEditor(emptyEditor());
    setEditingKey(null);
    setPickedLabel(null);
  };

  const request = () => ({
    supplierId: supplierId || null,
    purchaseDate,
    billNumber: billNumber.trim() || null,
    paymentTerms: terms,
    dueDate: dueDate || null,
    lines: requestLines(lines, inclusive),
    discountRupees: Number(discount || 0),
    taxRupees: Number(totalGst || 0),
    extraChargesRupees: Number(freight || 0),
    paymentIntent: intent,
    paidRupees: Number(paidRupeesFor(intent, paid, totals.grandPaise)),
    paymentMethod: method,
    notes: notes.trim() || null,
    purchaseOrderId: orderId || null,
    goodsReceiptId: receiptId || null,
  });

  const checkBasics = (): boolean => {
    if (!supplierId && newSupplier.name.trim() === '') {
      toast({ title: 'Select or create a supplier', variant: 'destructive' });
      return false;
    }
    if (!lines.some(isValidLine)) {
      toast({ title: 'Add at least one product line', variant: 'destructive' });
      return false;
    }
    return true;
  };
  const ensureSupplier = async (): Promise<string> => {
    if (supplierId) return supplierId;
    const made = await apiFetch<{ id: string }>('/api/v1/shop/suppliers', {
      method: 'POST',
      body: JSON.stringify({ name: newSupplier.name.trim(), phone: newSupplier.phone || null, gstNumber: normalizeGstin(newSupplier.gstNumber) || null, address: newSupplier.address.trim() || null }),
    });
    setSupplierId(made.id);
    void client.invalidateQueries({ queryKey: queryKeys.modules.shop.suppliers(orgId) });
    return made.id;
  };
  const refresh = () => {
    void client.invalidateQueries({ queryKey: queryKeys.modules.shop.purchases(orgId) });
    void client.invalidateQueries({ queryKey: queryKeys.modules.shop.inventory(orgId) });
  };

  const saveDraft = async () => {
    if (running.current || !checkBasics()) return;
    running.current = true;
    setBusy('draft');
    try {
      const id = await ensureSupplier();
      const body = { ...request(), supplierId: id };
      if (draftId) {
        await apiFetch(`/api/v1/shop/purchases/${encodeURIComponent(draftId)}`, { method: 'PATCH', body: JSON.stringify(body) });
        toast({ title: 'Draft updated', description: 'Changes saved.', variant: 'success' });
        refresh();
        push(recordPath('purchases', draftId));
      } else {
        const key = purchaseKeyFor(window.sessionStorage, JSON.stringify({ intent: 'draft', ...body }));
        const saved = await apiFetch<ShopPurchase>('/api/v1/shop/purchases', { method: 'POST', body: JSON.stringify({ intent: 'draft', ...body, idempotencyKey: key }) });
        clearPurchaseKey(window.sessionStorage);
        toast({ title: 'Draft saved', description: 'Post to ledger when ready.', variant: 'success' });
        refresh();
        push(saved?.id ? recordPath('purchases', saved.id) : 'purchases');
      }
    } catch (error) {
      toast({ title: 'Failed to save draft', description: failure(error, 'Try again'), variant: 'destructive' });
    } finally {
      running.current = false;
      setBusy(null);
    }
  };

  const startPost = async () => {
    if (running.current || !checkBasics()) return;
    if (totals.grandPaise <= 0n) {
      toast({ title: 'Purchase total must be greater than zero.', variant: 'destructive' });
      return;
    }
    let duplicate: DuplicateBill | null = null;
    if (billNumber.trim() && supplierId) {
      try {
        const params = new URLSearchParams({ supplierId, billNumber: billNumber.trim() });
        if (draftId) params.set('excludePurchaseId', draftId);
        duplicate = await apiFetch<DuplicateBill | null>(`/api/v1/shop/purchases/duplicate-check?${params.toString()}`);
      } catch {
        duplicate = null;
      }
    }
    setConfirming(duplicate);
  };

  const ask = (question: Omit<LinkOrCreateDialogProps, 'onResolve' | 'onCancel'>) =>
    new Promise<LineResolution | null>((resolve) => setAsking({ question, settle: (answer) => { setAsking(null); resolve(answer); } }));

  /**
   * Each line not linked to stock is settled before the post: a short name, or one with no similar
   * product, becomes a new product; otherwise the user links it, adds it as a variant or creates it.
   * Null when the user cancelled one of them.
   */
  const resolveLines = async (base: PurchaseRequestLine[]): Promise<PurchaseRequestLine[] | null> => {
    let variants: LinkableVariant[] | null = null;
    const out: PurchaseRequestLine[] = [];
    for (const line of base) {
      if (line.inventoryItemId) {
        out.push(line);
        continue;
      }
      const name = line.productName.trim();
      const similar = name.length < 2 ? [] : await apiFetch(`/api/v1/shop/products/similar?name=${encodeURIComponent(name)}`).then(readSimilarProducts, () => []);
      if (resolvesWithoutAsking(name, similar)) {
        out.push({ ...line, resolveAction: 'create_product', productId: null });
        continue;
      }
      if (variants === null) {
        const answer = await apiFetch<StockRow[] | { data?: StockRow[] }>('/api/v1/shop/inventory').catch(() => []);
        const rows = Array.isArray(answer) ? answer : (answer.data ?? []);
        variants = rows.map((row) => ({ id: row.id, productId: row.productId ?? null, label: variantDisplayName(row) }));
      }
      const resolution = await ask({ name, rateText: String(line.rateRupees), similar, candidates: linkCandidates(name, similar, variants) });
      if (!resolution) return null;
      out.push(applyResolution(line, resolution));
    }
    return out;
  };

  const post = async (confirmation: PostConfirmation) => {
    if (running.current) return;
    running.current = true;
    setBusy('post');
    try {
      const resolved = await resolveLines(requestLines(lines, inclusive));
      if (!resolved) {
        setConfirming(false);
        toast({ title: 'Resolve each line before posting', variant: 'destructive' });
        return;
      }
      const id = await ensureSupplier();
      const body = { ...request(), lines: resolved, supplierId: id };
      if (draftId) {
        await apiFetch(`/api/v1/shop/purchases/${encodeURIComponent(draftId)}`, { method: 'PATCH', body: JSON.stringify(body) });
        const key = purchaseKeyFor(window.sessionStorage, JSON.stringify({ draftId }));
        await apiFetch(`/api/v1/shop/purchases/${encodeURIComponent(draftId)}/post`, { method: 'POST', body: JSON.stringify({ ...confirmation, idempotencyKey: key }) });
      } else {
        const key = purchaseKeyFor(window.sessionStorage, JSON.stringify({ intent: 'post', ...body }));
        await apiFetch('/api/v1/shop/purchases', { method: 'POST', body: JSON.stringify({ intent: 'post', ...body, ...confirmation, idempotencyKey: key }) });
      }
      clearPurchaseKey(window.sessionStorage);
      setConfirming(false);
      toast({ title: 'Purchase posted', description: 'Stock and ledger updated', variant: 'success' });
      refresh();
      push(draftId ? recordPath('purchases', draftId) : 'purchases');
    } catch (error) {
      toast({ title: 'Failed to post purchase', description: failure(error, 'Try again'), variant: 'destructive' });
    } finally {
      running.current = false;
      setBusy(null);
    }
  };

  if (suppliers.isLoading) return <PageContainer><p className="text-muted-foreground">Loading purchase form...</p></PageContainer>;

  const money = (value: string, set: (v: string) => void, id: string, label: string, disabled = false) => (
    <div className="space-y-1">
      <Label htmlFor={id}>{label}</Label>
      <Input id={id} inputMode="decimal" value={value} disabled={disabled} onChange={(e) => set(sanitizeRupeeInput(e.target.value))} />
    </div>
  );
  const editorField = (key: keyof FormLine, label: string, id: string, transform: (v: string) => string = (v) => v) => (
    <div className="space-y-1">
      <Label htmlFor={id}>{label}</Label>
      <Input id={id} value={editor[key] ?? ''} onChange={(e) => setEditor((x) => ({ ...x, [key]: transform(e.target.value) }))} />
    </div>
  );

  return (
    <PageContainer>
      <PageHeader title="New purchase" description="Official purchase voucher — updates inventory, weighted cost, and ledger (when Books is enabled)" />
      <p className="mb-4 rounded border border-dashed p-3 text-sm">
        <strong>Stock vs fixed asset:</strong> Dukaan ka saaman (fridge, counter, computer) stock nahi hai — usse Books → Assets &amp; Liabilities → Fixed assets mein daalein.{' '}
        <a className="underline" href="/books?area=accounts&section=fixed-assets">Fixed assets</a>
      </p>
      <div className="grid gap-4 lg:grid-cols-3">
        <div className="space-y-4 lg:col-span-2">
          <Card>
            <CardContent className="space-y-3 p-4">
              <h2 className="font-semibold">Supplier &amp; bill</h2>
              <div className="space-y-1">
                <Label htmlFor="purchase-supplier">Supplier</Label>
                <select id="purchase-supplier" className="h-10 w-full rounded-md border bg-background px-3 text-sm" value={supplierId} onChange={(e) => chooseSupplier(e.target.value)}>
                  <option value="">Select supplier…</option>
                  {(suppliers.data ?? []).map((s) => <option key={s.id} value={s.id}>{s.name}</option>)}
                </select>
              </div>
              {supplier ? (
                <SupplierDetails supplier={supplier} />
              ) : (
                <div className="grid gap-2 sm:grid-cols-2">
                  <div className="space-y-1"><Label htmlFor="new-supplier">Or new supplier name</Label><Input id="new-supplier" value={newSupplier.name} onChange={(e) => setNewSupplier((s) => ({ ...s, name: e.target.value }))} /></div>
                  <div className="space-y-1"><Label htmlFor="new-supplier-phone">Phone</Label><Input id="new-supplier-phone" value={newSupplier.phone} onChange={(e) => setNewSupplier((s) => ({ ...s, phone: formatPhoneInput(e.target.value) }))} /></div>
                  <div className="space-y-1"><Label htmlFor="new-supplier-gstin">GSTIN</Label><Input id="new-supplier-gstin" value={newSupplier.gstNumber} onChange={(e) => setNewSupplier((s) => ({ ...s, gstNumber: normalizeGstin(e.target.value) }))} /></div>
                  <div className="space-y-1"><Label htmlFor="new-supplier-address">Address / state</Label><Input id="new-supplier-address" value={newSupplier.address} onChange={(e) => setNewSupplier((s) => ({ ...s, address: e.target.value }))} /></div>
                </div>
              )}
              <div className="grid gap-2 sm:grid-cols-4">
                <div className="space-y-1"><Label htmlFor="purchase-date">Purchase date</Label><Input id="purchase-date" type="date" value={purchaseDate} onChange={(e) => changeDate(e.target.value)} /></div>
                <div className="space-y-1"><Label htmlFor="purchase-bill">Supplier bill / invoice no.</Label><Input id="purchase-bill" value={billNumber} onChange={(e) => setBillNumber(e.target.value)} /></div>
                <div className="space-y-1"><Label htmlFor="purchase-terms">Payment terms</Label>
                  <select id="purchase-terms" className="h-10 w-full rounded-md border bg-background px-3 text-sm" value={terms} onChange={(e) => changeTerms(e.target.value)}>
                    {paymentTerms.map((t) => <option key={t.value} value={t.value}>{t.label}</option>)}
                  </select>
                </div>
                <div className="space-y-1"><Label htmlFor="purchase-due">Due date</Label><Input id="purchase-due" type="date" value={dueDate} onChange={(e) => setDueDate(e.target.value)} /></div>
              </div>
              {supplier ? (
                <div className="grid gap-2 sm:grid-cols-2">
                  <div className="space-y-1">
                    <Label htmlFor="purchase-po">Link to purchase order (optional)</Label>
                    <select id="purchase-po" className="h-10 w-full rounded-md border bg-background px-3 text-sm" value={orderId} onChange={(e) => setOrderId(e.target.value)}>
                      <option value="">No PO link</option>
                      {(orders.data ?? []).filter((o) => o.status !== 'CANCELLED').map((o) => <option key={o.id} value={o.id}>{orderOptionText(o)}</option>)}
                    </select>
                  </div>
                  <div className="space-y-1">
                    <Label htmlFor="purchase-grn">Link to goods receipt (optional)</Label>
                    <select id="purchase-grn" className="h-10 w-full rounded-md border bg-background px-3 text-sm" value={receiptId} onChange={(e) => setReceiptId(e.target.value)}>
                      <option value="">No GRN link</option>
                      {(receipts.data ?? []).map((r) => <option key={r.id} value={r.id}>{r.receiptNumber}</option>)}
                    </select>
                  </div>
                </div>
              ) : null}
            </CardContent>
          </Card>
          <Card>
            <CardContent className="space-y-3 p-4">
              <h2 className="font-semibold">Products</h2>
              <p className="text-sm font-medium">{editingKey ? 'Edit product line' : 'Add product'}</p>
              <StockSearch onPick={pick} />
              <p className="text-xs text-muted-foreground">{pickedLabel ? `From stock: ${pickedLabel}` : 'Or enter a new product name below — inventory is created when you save.'}</p>
              {!editor.inventoryItemId ? (
                <div className="space-y-1">
                  <Label htmlFor="line-new-name">New product name</Label>
                  <Input id="line-new-name" value={editor.productName} placeholder="Leave blank when picking from search above" onChange={(e) => setEditor((x) => ({ ...x, productName: e.target.value }))} />
                </div>
              ) : null}
              <div className="grid grid-cols-2 gap-2 sm:grid-cols-4 xl:grid-cols-7">
                {editorField('size', 'Size', 'line-size')}
                {editorField('hsnSac', 'HSN / SAC', 'line-hsn', (v) => v.slice(0, 8))}
                {editorField('costCodeLetter', 'Cost code', 'line-code', (v) => v.toUpperCase().slice(0, 4))}
                {editorField('quantity', 'Qty', 'line-qty', (v) => sanitizeRupeeInput(v, 3))}
                {editorField('rateRupees', 'Cost ₹', 'line-cost', (v) => sanitizeRupeeInput(v))}
                {editorField('gstRatePercent', 'GST % (line)', 'line-gst', (v) => sanitizeRupeeInput(v))}
                {editorField('sellRupees', 'Sell ₹', 'line-sell', (v) => sanitizeRupeeInput(v))}
              </div>
              <div className="flex gap-2">
                <Button variant="outline" onClick={addLine}>{editingKey ? 'Update line' : 'Add line'}</Button>
                {editingKey ? <Button variant="ghost" onClick={() => { setEditingKey(null); setEditor(emptyEditor()); setPickedLabel(null); }}>Cancel edit</Button> : null}
              </div>
              {lines.length === 0 ? (
                <p className="text-sm text-muted-foreground">No products yet — search stock or enter a new name, then tap Add line.</p>
              ) : (
                <ul className="divide-y rounded border">
                  {lines.map((line) => {
                    const detail = [line.size && `Size ${line.size}`, line.hsnSac && `HSN ${line.hsnSac}`, line.costCodeLetter && `Code ${line.costCodeLetter}`, line.gstRatePercent && `GST ${line.gstRatePercent}%`].filter(Boolean).join(' · ');
                    return (
                      <li key={line.key} className="flex items-center justify-between gap-2 p-2 text-sm">
                        <div className="min-w-0">
                          <p className="font-medium">{line.productName}{line.inventoryItemId ? '' : ' (new)'}</p>
                          <p className="text-xs text-muted-foreground">{detail || '—'}</p>
                          <p className="text-xs">{`${line.quantity} × ₹${line.rateRupees}`}{line.sellRupees ? ` · sell ₹${line.sellRupees}` : ''}</p>
                        </div>
                        <div className="flex shrink-0 items-center gap-2">
                          <span className="tabular-nums">{lineAmountText(line, inclusive)}</span>
                          <Button size="sm" variant="ghost" onClick={() => { setEditingKey(line.key); setEditor(line); setPickedLabel(line.inventoryItemId ? line.productName : null); }}>Edit</Button>
                          <Button size="sm" variant="ghost" onClick={() => setLines((all) => all.filter((l) => l.key !== line.key))}>Remove</Button>
                        </div>
                      </li>
                    );
                  })}
                </ul>
              )}
            </CardContent>
          </Card>
        </div>
        <div className="space-y-4">
          <Card>
            <CardContent className="space-y-2 p-4 text-sm">
              <h2 className="font-semibold">Tax &amp; totals</h2>
              <label className="flex items-center gap-2"><input type="checkbox" checked={inclusive} onChange={(e) => setInclusive(e.target.checked)} /> Line rates are tax-inclusive (GST extracted from cost)</label>
              <div className="flex justify-between"><span>Taxable subtotal</span><span className="tabular-nums">{formatINR(totals.subtotalPaise)}</span></div>
              <div className="flex justify-between"><span>Line GST (computed)</span><span className="tabular-nums">{formatINR(totals.lineGstPaise)}</span></div>
              <div className="flex justify-between font-semibold"><span>Grand total</span><span className="tabular-nums" data-testid="purchase-grand-total">{formatINR(totals.grandPaise)}</span></div>
            </CardContent>
          </Card>
          <Card>
            <CardContent className="space-y-3 p-4 text-sm">
              <h2 className="font-semibold">Payment</h2>
              <div className="flex flex-wrap gap-1">
                {paymentIntent.map((option) => (
                  <Button key={option.value} size="sm" variant={intent === option.value ? 'default' : 'outline'} onClick={() => {
                    setIntent(option.value);
                    if (option.value === 'credit') setPaid('');
                    if (option.value === 'full') setPaid(paiseToRupeeText(totals.grandPaise));
                  }}>{option.label}</Button>
                ))}
              </div>
              <div className="grid grid-cols-2 gap-2">
                {money(discount, setDiscount, 'purchase-discount', 'Discount ₹')}
                <div className="space-y-1">
                  {money(totalGst, setTotalGst, 'purchase-gst', 'Total GST ₹')}
                  <Button size="sm" variant="link" className="h-auto p-0" disabled={totals.lineGstPaise === 0n} onClick={() => setTotalGst(paiseToRupeeText(totals.lineGstPaise))}>Use line GST</Button>
                </div>
                {money(freight, setFreight, 'purchase-freight', 'Freight / charges ₹')}
                {money(intent === 'full' ? paiseToRupeeText(totals.grandPaise) : paid, setPaid, 'purchase-paid', 'Paid now ₹', intent !== 'partial')}
              </div>
              <div className="space-y-1">
                <Label htmlFor="purchase-method">Payment method</Label>
                <select id="purchase-method" className="h-10 w-full rounded-md border bg-background px-3" value={method} onChange={(e) => setMethod(e.target.value)}>
                  {PURCHASE_PAYMENT_METHODS.map((m) => <option key={m} value={m}>{m}</option>)}
                </select>
              </div>
              <div className="space-y-1"><Label htmlFor="purchase-notes">Notes</Label><Textarea id="purchase-notes" value={notes} placeholder="GRN ref, transporter, etc." onChange={(e) => setNotes(e.target.value)} /></div>
            </CardContent>
          </Card>
          <div className="flex gap-2">
            <Button variant="outline" disabled={busy !== null} onClick={() => void saveDraft()}>{busy === 'draft' ? 'Saving…' : 'Save draft'}</Button>
            <Button disabled={busy !== null} onClick={() => void startPost()}>{busy === 'post' ? 'Posting…' : 'Post to ledger'}</Button>
          </div>
        </div>
      </div>
      {asking ? <LinkOrCreateDialog {...asking.question} onResolve={(answer) => asking.settle(answer)} onCancel={() => asking.settle(null)} /> : null}
      {confirming !== false && !asking ? (
        <PurchasePostConfirmDialog
          open
          supplierName={supplier?.name ?? newSupplier.name}
          billNumber={billNumber.trim() || null}
          purchaseDate={purchaseDate}
          lines={requestLines(lines, inclusive)}
          enteredTaxRupees={totalGst || '0'}
          totals={{
            subtotalPaise: totals.subtotalPaise,
            discountPaise: rupeesToPaise(discount || '0'),
            taxPaise: rupeesToPaise(totalGst || '0'),
            extraChargesPaise: rupeesToPaise(freight || '0'),
            totalPaise: totals.grandPaise,
            paidPaise: 0n,
            supplierGstin: supplier?.gstNumber ?? (newSupplier.gstNumber || null),
            shopGstin: books.data?.gstin || null,
          }}
          duplicate={confirming}
          booksKept
          busy={busy === 'post'}
          onClose={() => setConfirming(false)}
          onConfirm={(c) => void post(c)}
        />
      ) : null}
    </PageContainer>
  );
}

function DraftLoader() {
  const [draftId] = useState(() => (typeof window === 'undefined' ? null : new URLSearchParams(window.location.search).get('draftId')));
  const draft = useQuery({
    queryKey: ['purchase-draft', draftId],
    queryFn: ({ signal }) => apiFetch<ShopPurchase>(`/api/v1/shop/purchases/${encodeURIComponent(draftId ?? '')}`, { signal }),
    enabled: draftId !== null,
    staleTime: Infinity,
  });
  if (draftId === null) return <FormBody draft={null} />;
  if (draft.isLoading) return <PageContainer><p className="text-muted-foreground">Loading draft...</p></PageContainer>;
  if (!draft.data) return <PageContainer><p>{failure(draft.error, 'Purchase not found.')}</p></PageContainer>;
  return <FormBody draft={draft.data} />;
}

/** The purchase form: a new purchase, or a draft being edited ("?draftId="). */
export function PurchaseFormPage() {
  const canManage = useCanManagePurchases();
  return (
    <ModuleGate moduleKey="shop_purchases">
      {canManage ? <DraftLoader /> : <PageContainer><p>Purchase entry is available to the store owner only.</p></PageContainer>}
    </ModuleGate>
  );
}
