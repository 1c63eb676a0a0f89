'use client';

import { useRef, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { paiseFromWire, sanitizeRupeeInput } from '@/foundation/money';
import { ModuleGate } from '@/foundation/org';
import { useShopPath, useShopRouter } from '@/foundation/shell';
import type { SupplyType } from '@/foundation/tax';
import { Button, Card, CardContent, Input, Label, PageContainer, PageHeader, ShopNavLink, Textarea, useToast } from '@/foundation/ui';
import { useCanManagePurchases, useSuppliers } from '../suppliers/useSuppliers';
import type { ShopPurchaseRow } from '../purchases/shopPurchase';
import { ProcurementSupplierSelect } from './ProcurementSupplierSelect';
import { failureText, procurementKey, useOrgId } from './procurementQueries';
import { isoOfDay, notePurchaseOptionText, SUPPLIER_NOTE_REASONS, supplierNoteReason, supplierNoteSplit, type SupplierNoteKind } from './procurementRules';

const today = () => new Date().toISOString().slice(0, 10);
/** How long the saved message shows before the overview. */
export const NOTE_RETURN_MS = 800;

const COPY = {
  credit: { title: 'Supplier credit note', hint: 'जब supplier goods वापस ले या bill कम करे — ITC घटता है (GSTR-2 में दिखेगा)', save: 'Save credit note' },
  debit: { title: 'Supplier debit note', hint: 'जब supplier ने कम bill किया हो — extra amount + ITC बढ़ता है', save: 'Save debit note' },
} as const;

function NoteForm({ kind }: { kind: SupplierNoteKind }) {
  const { toast } = useToast();
  const { shopPath } = useShopPath();
  const { push } = useShopRouter();
  const client = useQueryClient();
  const orgId = useOrgId();
  const suppliers = useSuppliers();
  const books = useQuery({
    queryKey: ['org', orgId, 'books-status', 'gstin'],
    queryFn: ({ signal }) => apiFetch<{ gstin?: string | null }>('/api/v1/books/status', { signal }),
    enabled: orgId !== '',
    retry: false,
  });
  const [supplierId, setSupplierId] = useState('');
  const [purchaseId, setPurchaseId] = useState('');
  const [documentDate, setDocumentDate] = useState(today());
  const [noteNumber, setNoteNumber] = useState('');
  const [reason, setReason] = useState('');
  const [details, setDetails] = useState('');
  const [taxable, setTaxable] = useState('');
  const [rate, setRate] = useState('18');
  const [manual, setManual] = useState<SupplyType>('INTRA');
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const bills = useQuery({
    queryKey: procurementKey(orgId, 'note-bills', supplierId),
    queryFn: ({ signal }) => apiFetch<{ items: ShopPurchaseRow[] }>(`/api/v1/shop/purchases?supplierId=${encodeURIComponent(supplierId)}&limit=50`, { signal }),
    enabled: orgId !== '' && supplierId !== '',
  });
  const supplier = (suppliers.data ?? []).find((s) => s.id === supplierId) ?? null;
  // A half-typed figure (".") counts as 0 until it reads as a number.
  const figure = (text: string) => (Number.isFinite(Number(text)) ? text : '0');
  const split = supplierNoteSplit({ taxableRupees: figure(taxable), ratePercent: figure(rate), supplierGstin: supplier?.gstNumber ?? null, shopGstin: books.data?.gstin ?? null, manual });
  const copy = COPY[kind];

  const save = async (event: React.FormEvent) => {
    event.preventDefault();
    if (running.current) return;
    if (!supplierId) {
      toast({ title: 'Select a supplier', variant: 'destructive' });
      return;
    }
    if (!(paiseFromWire(split.totalPaise) > 0n)) {
      toast({ title: 'Enter a valid amount', variant: 'destructive' });
      return;
    }
    running.current = true;
    setBusy(true);
    try {
      await apiFetch('/api/v1/procurement/notes', {
        method: 'POST',
        body: JSON.stringify({
          kind,
          supplierId,
          purchaseId: purchaseId || null,
          documentDate: isoOfDay(documentDate),
          taxablePaise: split.taxablePaise,
          cgstPaise: split.cgstPaise,
          sgstPaise: split.sgstPaise,
          igstPaise: split.igstPaise,
          totalPaise: split.totalPaise,
          reason: supplierNoteReason(reason, details, noteNumber),
        }),
      });
      void client.invalidateQueries({ queryKey: queryKeys.modules.shop.suppliers(orgId) });
      toast({ title: kind === 'credit' ? 'Supplier credit note saved and posted to books' : 'Supplier debit note saved and posted to books', variant: 'success' });
      window.setTimeout(() => push('purchases/notes'), NOTE_RETURN_MS);
    } catch (error) {
      toast({ title: failureText(error, 'Could not save the note'), variant: 'destructive' });
      running.current = false;
      setBusy(false);
    }
  };

  const taxLine = split.supplyType === 'INTER'
    ? `Tax: ${formatINR(split.igstPaise)} (IGST ${formatINR(split.igstPaise)})`
    : `Tax: ${formatINR(paiseFromWire(split.cgstPaise) + paiseFromWire(split.sgstPaise))} (CGST ${formatINR(split.cgstPaise)} + SGST ${formatINR(split.sgstPaise)})`;

  return (
    <PageContainer>
      <PageHeader title={copy.title} description={copy.hint} />
      <form className="space-y-4" onSubmit={(e) => void save(e)}>
        <Card>
          <CardContent className="grid gap-3 p-4 sm:grid-cols-2">
            <h2 className="font-semibold sm:col-span-2">Who &amp; which bill?</h2>
            <ProcurementSupplierSelect value={supplierId} onChange={(next) => { setSupplierId(next); setPurchaseId(''); }} />
            <div className="space-y-1">
              <Label htmlFor="note-bill">Link to purchase bill (optional)</Label>
              <select id="note-bill" className="h-10 w-full rounded-md border bg-background px-3 text-sm" value={purchaseId} disabled={!supplierId} onChange={(e) => setPurchaseId(e.target.value)}>
                <option value="">No linked bill</option>
                {(bills.data?.items ?? []).map((bill) => <option key={bill.id} value={bill.id}>{notePurchaseOptionText(bill, formatINR)}</option>)}
              </select>
            </div>
            <div className="space-y-1"><Label htmlFor="note-date">Note date *</Label><Input id="note-date" type="date" required value={documentDate} onChange={(e) => setDocumentDate(e.target.value)} /></div>
            <div className="space-y-1"><Label htmlFor="note-number">Supplier&apos;s note number (optional)</Label><Input id="note-number" value={noteNumber} onChange={(e) => setNoteNumber(e.target.value)} /></div>
          </CardContent>
        </Card>
        <Card>
          <CardContent className="grid gap-3 p-4 sm:grid-cols-2">
            <h2 className="font-semibold sm:col-span-2">Why &amp; how much?</h2>
            <div className="space-y-1">
              <Label htmlFor="note-reason">Reason *</Label>
              <select id="note-reason" required className="h-10 w-full rounded-md border bg-background px-3 text-sm" value={reason} onChange={(e) => setReason(e.target.value)}>
                <option value="">Select reason</option>
                {SUPPLIER_NOTE_REASONS[kind].map((r) => <option key={r} value={r}>{r}</option>)}
              </select>
            </div>
            <div className="space-y-1"><Label htmlFor="note-details">Details (optional)</Label><Textarea id="note-details" rows={2} value={details} onChange={(e) => setDetails(e.target.value)} /></div>
            <div className="space-y-1"><Label htmlFor="note-taxable">Taxable amount (₹) *</Label><Input id="note-taxable" inputMode="decimal" required value={taxable} onChange={(e) => setTaxable(sanitizeRupeeInput(e.target.value))} /></div>
            <div className="space-y-1"><Label htmlFor="note-rate">GST rate (%)</Label><Input id="note-rate" inputMode="decimal" value={rate} onChange={(e) => setRate(sanitizeRupeeInput(e.target.value))} /></div>
          </CardContent>
        </Card>
        <Card>
          <CardContent className="space-y-2 p-4 text-sm">
            <h2 className="font-semibold">GST split (auto from GSTIN)</h2>
            {split.label ? (
              <p data-testid="note-split">{split.label}</p>
            ) : (
              <div className="space-y-1">
                <p className="text-muted-foreground">Add GSTIN on shop and supplier to auto-detect IGST vs CGST+SGST</p>
                <Label htmlFor="note-manual">Manual — GSTIN missing on shop or supplier</Label>
                <select id="note-manual" className="h-10 w-full max-w-sm rounded-md border bg-background px-3" value={manual} onChange={(e) => setManual(e.target.value as SupplyType)}>
                  <option value="INTRA">Same state — CGST + SGST</option>
                  <option value="INTER">Different state — IGST</option>
                </select>
              </div>
            )}
            <p data-testid="note-tax">{taxLine}</p>
            <p className="font-semibold" data-testid="note-total">{`Total: ${formatINR(split.totalPaise)}`}</p>
          </CardContent>
        </Card>
        <div className="flex gap-2">
          <Button type="submit" disabled={busy}>{busy ? 'Saving…' : copy.save}</Button>
          <ShopNavLink href={shopPath('purchases/notes')}><Button type="button" variant="outline">Cancel</Button></ShopNavLink>
        </div>
      </form>
    </PageContainer>
  );
}

/** A supplier credit or debit note, with its GST split from the two GSTINs. */
export function PurchaseSupplierNoteForm({ kind }: { kind: SupplierNoteKind }) {
  const canManage = useCanManagePurchases();
  return (
    <ModuleGate moduleKey="shop_purchases">
      {canManage ? <NoteForm kind={kind} /> : <PageContainer><p>Purchase entry is available to the store owner only.</p></PageContainer>}
    </ModuleGate>
  );
}
