'use client';

import { useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { Trash2 } from 'lucide-react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { sanitizeRupeeInput } from '@/foundation/money';
import { ModuleGate } from '@/foundation/org';
import { useShopPath, useShopRouter } from '@/foundation/shell';
import { Button, Card, CardContent, Input, Label, PageContainer, PageHeader, ShopNavLink, Textarea, useToast } from '@/foundation/ui';
import { useCanManagePurchases } from '../suppliers/useSuppliers';
import { PROCUREMENT_RETURN_MS } from './PurchaseOrderFormPage';
import { ProcurementSupplierSelect } from './ProcurementSupplierSelect';
import { failureText, useOrgId, usePurchaseOrders } from './procurementQueries';
import { isoOfDay, orderOptionText, receiptRequestLines, receiptRowsFromOrder, type ReceiptRow } from './procurementRules';

const today = () => new Date().toISOString().slice(0, 10);
const emptyRow = (): ReceiptRow => ({ inventoryItemId: null, productName: '', received: '1', damaged: '0', rate: '', hsn: '' });

function ReceiptForm() {
  const { toast } = useToast();
  const { shopPath } = useShopPath();
  const { push } = useShopRouter();
  const client = useQueryClient();
  const orgId = useOrgId();
  const [supplierId, setSupplierId] = useState('');
  const [orderId, setOrderId] = useState('');
  const [receiptDate, setReceiptDate] = useState(today());
  const [notes, setNotes] = useState('');
  const [rows, setRows] = useState<ReceiptRow[]>([emptyRow()]);
  const [prefilled, setPrefilled] = useState(false);
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const orders = usePurchaseOrders(supplierId);
  const setRow = (index: number, patch: Partial<ReceiptRow>) => setRows((all) => all.map((row, i) => (i === index ? { ...row, ...patch } : row)));

  // Another supplier cannot deliver against this one's order: the link goes, the rows stay.
  const changeSupplier = (next: string) => {
    setSupplierId(next);
    setOrderId('');
    setPrefilled(false);
  };
  const chooseOrder = (next: string) => {
    setOrderId(next);
    const order = (orders.data ?? []).find((o) => o.id === next);
    if (order) {
      setRows(receiptRowsFromOrder(order.lines));
      setPrefilled(true);
    } else {
      setPrefilled(false);
    }
  };

  const save = async () => {
    if (running.current) return;
    if (!supplierId) {
      toast({ title: 'Select a supplier', variant: 'destructive' });
      return;
    }
    const lines = receiptRequestLines(rows);
    if (lines.length === 0) {
      toast({ title: 'Add at least one received line', variant: 'destructive' });
      return;
    }
    running.current = true;
    setBusy(true);
    try {
      await apiFetch('/api/v1/procurement/grn', {
        method: 'POST',
        body: JSON.stringify({ supplierId, purchaseOrderId: orderId || null, receiptDate: isoOfDay(receiptDate), notes: notes.trim() || null, lines }),
      });
      void client.invalidateQueries({ queryKey: queryKeys.modules.shop.purchases(orgId) });
      toast({ title: 'Goods receipt recorded', variant: 'success' });
      window.setTimeout(() => push('purchases/receipts'), PROCUREMENT_RETURN_MS);
    } catch (error) {
      toast({ title: failureText(error, 'Could not record the receipt'), variant: 'destructive' });
      running.current = false;
      setBusy(false);
    }
  };

  return (
    <PageContainer>
      <PageHeader
        title="Record goods received"
        description="Maal aaya — stock update hoga jab purchase bill post karenge"
        actions={<ShopNavLink href={shopPath('purchases/receipts')}><Button variant="outline">Cancel</Button></ShopNavLink>}
      />
      <div className="space-y-4">
        <Card>
          <CardContent className="grid gap-3 p-4 sm:grid-cols-2">
            <h2 className="font-semibold sm:col-span-2">Receipt details</h2>
            <ProcurementSupplierSelect value={supplierId} onChange={changeSupplier} />
            <div className="space-y-1">
              <Label htmlFor="grn-order">Link to purchase order (optional)</Label>
              <select id="grn-order" className="h-10 w-full rounded-md border bg-background px-3 text-sm" value={orderId} disabled={!supplierId} onChange={(e) => chooseOrder(e.target.value)}>
                <option value="">No PO — direct receipt</option>
                {(orders.data ?? []).map((order) => <option key={order.id} value={order.id}>{orderOptionText(order)}</option>)}
              </select>
              {prefilled ? <p className="text-xs text-muted-foreground">Lines pre-filled from PO — adjust received qty if partial delivery.</p> : null}
            </div>
            <div className="space-y-1"><Label htmlFor="grn-date">Receipt date *</Label><Input id="grn-date" type="date" required value={receiptDate} onChange={(e) => setReceiptDate(e.target.value)} /></div>
            <div className="space-y-1"><Label htmlFor="grn-notes">Notes (optional)</Label><Textarea id="grn-notes" rows={2} value={notes} placeholder="Vehicle no., challan…" onChange={(e) => setNotes(e.target.value)} /></div>
          </CardContent>
        </Card>
        <Card>
          <CardContent className="space-y-3 p-4">
            <h2 className="font-semibold">Received items</h2>
            {rows.map((row, index) => (
              <div key={index} className="grid grid-cols-2 items-end gap-2 sm:grid-cols-[2fr_1fr_1fr_1fr_1fr_auto]">
                <div className="col-span-2 space-y-1 sm:col-span-1"><Label htmlFor={`grn-name-${index}`}>Product *</Label><Input id={`grn-name-${index}`} value={row.productName} onChange={(e) => setRow(index, { productName: e.target.value })} /></div>
                <div className="space-y-1"><Label htmlFor={`grn-received-${index}`}>Received *</Label><Input id={`grn-received-${index}`} inputMode="decimal" value={row.received} onChange={(e) => setRow(index, { received: sanitizeRupeeInput(e.target.value, 3) })} /></div>
                <div className="space-y-1"><Label htmlFor={`grn-damaged-${index}`}>Damaged</Label><Input id={`grn-damaged-${index}`} inputMode="decimal" value={row.damaged} onChange={(e) => setRow(index, { damaged: sanitizeRupeeInput(e.target.value, 3) })} /></div>
                <div className="space-y-1"><Label htmlFor={`grn-rate-${index}`}>Rate (₹)</Label><Input id={`grn-rate-${index}`} inputMode="decimal" value={row.rate} onChange={(e) => setRow(index, { rate: sanitizeRupeeInput(e.target.value) })} /></div>
                <div className="space-y-1"><Label htmlFor={`grn-hsn-${index}`}>HSN</Label><Input id={`grn-hsn-${index}`} value={row.hsn} onChange={(e) => setRow(index, { hsn: e.target.value.slice(0, 8) })} /></div>
                <Button variant="ghost" size="sm" aria-label="Remove line" disabled={rows.length === 1} onClick={() => setRows((all) => all.filter((_, i) => i !== index))}><Trash2 className="h-4 w-4" /></Button>
              </div>
            ))}
            <Button variant="outline" size="sm" onClick={() => setRows((all) => [...all, emptyRow()])}>Add line</Button>
          </CardContent>
        </Card>
        <Button disabled={busy} onClick={() => void save()}>{busy ? 'Saving…' : 'Save goods receipt'}</Button>
      </div>
    </PageContainer>
  );
}

export function GoodsReceiptFormPage() {
  const canManage = useCanManagePurchases();
  return (
    <ModuleGate moduleKey="shop_purchases">
      {canManage ? <ReceiptForm /> : <PageContainer><p>Purchase entry is available to the store owner only.</p></PageContainer>}
    </ModuleGate>
  );
}
