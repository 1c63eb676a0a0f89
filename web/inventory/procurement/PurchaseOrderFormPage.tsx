'use client';

import { useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { Trash2 } from 'lucide-react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { sanitizeRupeeInput } from '@/foundation/money';
import { ModuleGate } from '@/foundation/org';
import { useShopPath, useShopRouter } from '@/foundation/shell';
import { Button, Card, CardContent, Input, Label, PageContainer, PageHeader, ShopNavLink, Textarea, useToast } from '@/foundation/ui';
import { useCanManagePurchases } from '../suppliers/useSuppliers';
import { ProcurementSupplierSelect } from './ProcurementSupplierSelect';
import { failureText, useOrgId } from './procurementQueries';
import { isoOfDay, orderEstimate, orderRequestLines, type OrderRow } from './procurementRules';

const today = () => new Date().toISOString().slice(0, 10);
const emptyRow = (): OrderRow => ({ productName: '', qty: '1', rate: '', hsn: '', gst: '18' });
/** How long the saved message shows before the list. */
export const PROCUREMENT_RETURN_MS = 600;

function OrderForm() {
  const { toast } = useToast();
  const { shopPath } = useShopPath();
  const { push } = useShopRouter();
  const client = useQueryClient();
  const orgId = useOrgId();
  const [supplierId, setSupplierId] = useState('');
  const [orderDate, setOrderDate] = useState(today());
  const [expected, setExpected] = useState('');
  const [notes, setNotes] = useState('');
  const [rows, setRows] = useState<OrderRow[]>([emptyRow()]);
  const [busy, setBusy] = useState(false);
  // One save at a time: a double click must not send the order twice.
  const running = useRef(false);
  const estimate = orderEstimate(rows);
  const setRow = (index: number, patch: Partial<OrderRow>) => setRows((all) => all.map((row, i) => (i === index ? { ...row, ...patch } : row)));

  const save = async () => {
    if (running.current) return;
    if (!supplierId) {
      toast({ title: 'Select a supplier', variant: 'destructive' });
      return;
    }
    const lines = orderRequestLines(rows);
    if (lines.length === 0) {
      toast({ title: 'Add at least one product line', variant: 'destructive' });
      return;
    }
    running.current = true;
    setBusy(true);
    try {
      await apiFetch('/api/v1/procurement/po', {
        method: 'POST',
        body: JSON.stringify({ supplierId, orderDate: isoOfDay(orderDate), expectedDate: expected ? isoOfDay(expected) : null, notes: notes.trim() || null, lines }),
      });
      void client.invalidateQueries({ queryKey: queryKeys.modules.shop.purchases(orgId) });
      toast({ title: 'Purchase order created', variant: 'success' });
      window.setTimeout(() => push('purchases/orders'), PROCUREMENT_RETURN_MS);
    } catch (error) {
      toast({ title: failureText(error, 'Could not create the order'), variant: 'destructive' });
      running.current = false;
      setBusy(false);
    }
  };

  return (
    <PageContainer>
      <PageHeader
        title="New purchase order"
        description="Order maal from supplier — GRN record karega jab delivery aaye"
        actions={<ShopNavLink href={shopPath('purchases/orders')}><Button variant="outline">Cancel</Button></ShopNavLink>}
      />
      <div className="space-y-4">
        <Card>
          <CardContent className="grid gap-3 p-4 sm:grid-cols-2">
            <h2 className="font-semibold sm:col-span-2">Order details</h2>
            <ProcurementSupplierSelect value={supplierId} onChange={setSupplierId} />
            <div className="space-y-1"><Label htmlFor="po-date">Order date *</Label><Input id="po-date" type="date" required value={orderDate} onChange={(e) => setOrderDate(e.target.value)} /></div>
            <div className="space-y-1"><Label htmlFor="po-expected">Expected delivery (optional)</Label><Input id="po-expected" type="date" value={expected} onChange={(e) => setExpected(e.target.value)} /></div>
            <div className="space-y-1"><Label htmlFor="po-notes">Notes (optional)</Label><Textarea id="po-notes" rows={2} value={notes} placeholder="Delivery instructions, reference…" onChange={(e) => setNotes(e.target.value)} /></div>
          </CardContent>
        </Card>
        <Card>
          <CardContent className="space-y-3 p-4">
            <h2 className="font-semibold">Items to order</h2>
            {rows.map((row, index) => (
              <div key={index} className="grid grid-cols-2 items-end gap-2 sm:grid-cols-[2fr_1fr_1fr_1fr_1fr_auto]">
                <div className="col-span-2 space-y-1 sm:col-span-1"><Label htmlFor={`po-name-${index}`}>Product *</Label><Input id={`po-name-${index}`} value={row.productName} onChange={(e) => setRow(index, { productName: e.target.value })} /></div>
                <div className="space-y-1"><Label htmlFor={`po-qty-${index}`}>Qty *</Label><Input id={`po-qty-${index}`} inputMode="decimal" value={row.qty} onChange={(e) => setRow(index, { qty: sanitizeRupeeInput(e.target.value, 3) })} /></div>
                <div className="space-y-1"><Label htmlFor={`po-rate-${index}`}>Rate (₹) *</Label><Input id={`po-rate-${index}`} inputMode="decimal" value={row.rate} onChange={(e) => setRow(index, { rate: sanitizeRupeeInput(e.target.value) })} /></div>
                <div className="space-y-1"><Label htmlFor={`po-hsn-${index}`}>HSN</Label><Input id={`po-hsn-${index}`} value={row.hsn} onChange={(e) => setRow(index, { hsn: e.target.value.slice(0, 8) })} /></div>
                <div className="space-y-1"><Label htmlFor={`po-gst-${index}`}>GST%</Label><Input id={`po-gst-${index}`} inputMode="decimal" value={row.gst} onChange={(e) => setRow(index, { gst: sanitizeRupeeInput(e.target.value) })} /></div>
                <Button variant="ghost" size="sm" aria-label="Remove line" disabled={rows.length === 1} onClick={() => setRows((all) => all.filter((_, i) => i !== index))}><Trash2 className="h-4 w-4" /></Button>
              </div>
            ))}
            <Button variant="outline" size="sm" onClick={() => setRows((all) => [...all, emptyRow()])}>Add line</Button>
            <p className="text-sm font-medium" data-testid="po-estimate">{`Estimated total: ${formatINR(estimate.totalPaise)} (incl. GST ${formatINR(estimate.taxPaise)})`}</p>
          </CardContent>
        </Card>
        <Button disabled={busy} onClick={() => void save()}>{busy ? 'Saving…' : 'Create purchase order'}</Button>
      </div>
    </PageContainer>
  );
}

export function PurchaseOrderFormPage() {
  const canManage = useCanManagePurchases();
  return (
    <ModuleGate moduleKey="shop_purchases">
      {canManage ? <OrderForm /> : <PageContainer><p>Purchase entry is available to the store owner only.</p></PageContainer>}
    </ModuleGate>
  );
}
