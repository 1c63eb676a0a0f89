'use client';

import { useRef, useState } from 'react';
import { apiFetch } from '@/foundation/api';
import type { DeliveryTrackingSettings } from '@/foundation/org';
import { fieldClassName, Tabs, TabsContent, TabsList, TabsTrigger } from '@/foundation/ui';
import { CameraScanButton, normalizeScanInput } from '@/counter';
import { catalogCategoryLabel, ProductVariantPicker, type InventoryItem } from '@/inventory';
import { Button, Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, Input, Label, useToast } from '../projects/projectKit';
import type { Delivery } from './deliveryRecords';
import { DeliveryPresetCombobox } from './DeliveryPresetCombobox';
import {
  EMPTY_SHIPMENT_FORM, prefillLineText, readSalePrefill, shipmentFormBody, shipmentFormOf, shipmentFormReady, withLine, withPrefill,
  type SalePrefill, type ShipmentForm,
} from './shipmentForm';

export interface StaffOption {
  id: string;
  name: string;
}

interface ScanItem {
  id?: unknown;
  name?: unknown;
  size?: unknown;
  variantLabel?: unknown;
  categoryKey?: unknown;
  product?: { name?: unknown; categoryKey?: unknown } | null;
}

const str = (v: unknown): string => (typeof v === 'string' ? v : '');

/** A product found by scan or picked from stock: it fills the product fields and unlinks any bill. */
function withProduct(form: ShipmentForm, item: ScanItem): ShipmentForm {
  const key = str(item.categoryKey) || str(item.product?.categoryKey);
  return {
    ...form,
    inventoryItemId: str(item.id),
    productName: str(item.product?.name) || str(item.name),
    productCategory: catalogCategoryLabel(key) ?? key,
    sizeLabel: str(item.size) || str(item.variantLabel),
    saleId: '',
    billNumber: '',
  };
}

async function loadPrefill(query: string): Promise<SalePrefill> {
  const prefill = readSalePrefill(await apiFetch<unknown>(`/api/v1/deliveries/sale-prefill?${query}`));
  if (!prefill) throw new Error('Invoice not found');
  return prefill;
}

export function ShipmentFormDialog({ row, open, onOpenChange, onSaved, presets, staff }: {
  /** The shipment to edit; null to create one by hand. */
  row: Delivery | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onSaved: () => void;
  presets: DeliveryTrackingSettings;
  staff: readonly StaffOption[];
}) {
  const { toast } = useToast();
  const creating = row === null;
  const [form, setForm] = useState<ShipmentForm>(() => (row ? shipmentFormOf(row) : { ...EMPTY_SHIPMENT_FORM }));
  const [saving, setSaving] = useState(false);
  const [code, setCode] = useState('');
  const [scanProblem, setScanProblem] = useState<string | null>(null);
  const [billNumber, setBillNumber] = useState('');
  const [loadingBill, setLoadingBill] = useState(false);
  const [billProblem, setBillProblem] = useState<string | null>(null);
  const [pick, setPick] = useState<SalePrefill | null>(null);
  const [variantId, setVariantId] = useState<string | null>(null);
  const [productId, setProductId] = useState<string | null>(null);
  const scanRef = useRef<HTMLInputElement | null>(null);
  const set = (key: keyof ShipmentForm) => (value: string) => setForm((f) => ({ ...f, [key]: value }));
  const linked = !creating && form.saleId !== '';

  function applyPrefill(prefill: SalePrefill) {
    setForm((f) => withPrefill(f, prefill));
    setPick(prefill.lines.length > 1 ? prefill : null);
  }

  async function scan(raw: string) {
    const text = normalizeScanInput(raw);
    if (!text) return;
    setScanProblem(null);
    try {
      const answer = await apiFetch<{ item?: ScanItem; sale?: { id?: unknown } }>(`/api/v1/shop/scan?code=${encodeURIComponent(text)}`);
      if (answer.item) {
        setForm((f) => withProduct(f, answer.item as ScanItem));
        setPick(null);
      } else if (answer.sale && typeof answer.sale.id === 'string') {
        applyPrefill(await loadPrefill(`saleId=${encodeURIComponent(answer.sale.id)}`));
      } else {
        setScanProblem('Scan failed');
      }
    } catch (error) {
      setScanProblem(error instanceof Error && error.message ? error.message : 'Scan failed');
    }
  }

  async function loadBill() {
    setLoadingBill(true);
    setBillProblem(null);
    try {
      applyPrefill(await loadPrefill(`billNumber=${encodeURIComponent(billNumber.trim())}`));
    } catch {
      setBillProblem('Invoice not found');
    } finally {
      setLoadingBill(false);
    }
  }

  async function save() {
    setSaving(true);
    try {
      const body = shipmentFormBody(form, creating);
      if (creating) await apiFetch('/api/v1/deliveries', { method: 'POST', body: JSON.stringify(body) });
      else await apiFetch(`/api/v1/deliveries/${encodeURIComponent(row.id)}`, { method: 'PATCH', body: JSON.stringify(body) });
      onSaved();
      onOpenChange(false);
    } catch (error) {
      toast({ title: error instanceof Error ? error.message : 'Could not save the shipment', variant: 'destructive' });
    } finally {
      setSaving(false);
    }
  }

  const field = (key: keyof ShipmentForm, label: string, type = 'text') => (
    <div className="space-y-1">
      <Label htmlFor={`ship-${key}`}>{label}</Label>
      <Input id={`ship-${key}`} type={type} value={form[key]} onChange={(e) => set(key)(e.target.value)} />
    </div>
  );

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-h-[90vh] max-w-2xl overflow-y-auto">
        <DialogHeader><DialogTitle>{creating ? 'Manual shipment (no bill)' : 'Edit shipment'}</DialogTitle></DialogHeader>
        <div className="grid gap-3 sm:grid-cols-2">
          {field('customerName', 'Customer name')}
          {field('customerPhone', 'Phone', 'tel')}
          {form.membershipNumber ? <p className="text-sm text-muted-foreground sm:col-span-2">Member ID: {form.membershipNumber}</p> : null}
          <div className="sm:col-span-2">{field('address', 'Address')}</div>
          {field('pinCode', 'Pin code')}
        </div>
        {linked ? (
          <div className="rounded-md border bg-muted/40 p-3 text-sm">
            <p>Linked to a shop bill — product and customer came from checkout. Update courier and dates below.</p>
            <p className="mt-1 font-medium">Product: {form.productName}{form.sizeLabel ? ` · ${form.sizeLabel}` : ''}</p>
          </div>
        ) : (
          <div className="space-y-3 rounded-md border p-3">
            <Tabs defaultValue="scan">
              <TabsList>
                <TabsTrigger value="scan">Scan</TabsTrigger>
                <TabsTrigger value="inventory">Inventory</TabsTrigger>
                <TabsTrigger value="invoice">Invoice</TabsTrigger>
              </TabsList>
              <TabsContent value="scan" className="space-y-2">
                <p className="text-sm text-muted-foreground">Scan a product barcode or bill receipt barcode to fill details.</p>
                <div className="flex gap-2">
                  <Input ref={scanRef} value={code} placeholder="Barcode or bill number…" onChange={(e) => setCode(e.target.value)}
                    onKeyDown={(e) => { if (e.key === 'Enter') { e.preventDefault(); void scan(code); } }} />
                  <Button type="button" variant="outline" onClick={() => void scan(code)}>Go</Button>
                  <CameraScanButton scanInputRef={scanRef} onCode={(c) => { setCode(c); void scan(c); }} onNothingFound={() => setScanProblem('Scan failed')} />
                </div>
                {scanProblem ? <p className="text-sm text-destructive">{scanProblem}</p> : null}
              </TabsContent>
              <TabsContent value="inventory">
                <ProductVariantPicker
                  productId={productId}
                  variantId={variantId}
                  onProductChange={(id) => { setProductId(id); setVariantId(null); }}
                  onVariantChange={(id, variant: InventoryItem | null) => {
                    setVariantId(id);
                    if (variant) { setForm((f) => withProduct(f, variant as unknown as ScanItem)); setPick(null); }
                  }}
                />
              </TabsContent>
              <TabsContent value="invoice" className="space-y-2">
                <p className="text-sm text-muted-foreground">Link a shop bill — customer and line items load from the invoice.</p>
                <div className="flex gap-2">
                  <Input aria-label="Bill number" value={billNumber} onChange={(e) => setBillNumber(e.target.value)} />
                  <Button type="button" variant="outline" disabled={loadingBill || billNumber.trim() === ''} onClick={() => void loadBill()}>
                    {loadingBill ? 'Loading…' : 'Load'}
                  </Button>
                </div>
                {billProblem ? <p className="text-sm text-destructive">{billProblem}</p> : null}
              </TabsContent>
            </Tabs>
            {pick ? (
              <div className="space-y-1">
                <p className="text-sm font-medium">Pick a line from {pick.billNumber ?? 'invoice'}</p>
                {pick.lines.map((line, i) => (
                  <Button key={i} type="button" variant="outline" size="sm" className="mr-2" onClick={() => { setForm((f) => withLine(f, line)); setPick(null); }}>
                    {prefillLineText(line)}
                  </Button>
                ))}
              </div>
            ) : null}
            {form.saleId ? <p className="text-sm text-emerald-700">Linked to invoice (sale saved on shipment).</p> : null}
            {form.productName ? <p className="text-sm">Product: {form.productName}{form.sizeLabel ? ` · ${form.sizeLabel}` : ''}</p> : null}
            <div className="grid gap-3 sm:grid-cols-2">
              {field('productCategory', 'Category')}
              {field('sizeLabel', 'Size')}
            </div>
          </div>
        )}
        <div className="grid gap-3 sm:grid-cols-2">
          <DeliveryPresetCombobox label="Delivery service" value={form.deliveryService} presets={presets.deliveryServices} onChange={set('deliveryService')} />
          <DeliveryPresetCombobox label="Social media / order source" value={form.orderSource} presets={presets.orderSources} onChange={set('orderSource')} />
          <DeliveryPresetCombobox label="Courier service" value={form.courierService} presets={presets.courierServices} onChange={set('courierService')} />
          {field('trackingId', 'Tracking ID')}
          {field('scheduledDay', 'Expected delivery', 'date')}
          {field('dispatchedDay', 'Dispatch date', 'date')}
          {field('deliveredDay', 'Delivered date', 'date')}
          <div className="space-y-1">
            <Label htmlFor="ship-staff">Assign to staff (optional)</Label>
            <select id="ship-staff" className={`${fieldClassName} h-10`} value={form.assignedStaffId} onChange={(e) => set('assignedStaffId')(e.target.value)}>
              <option value="">Unassigned</option>
              {staff.map((s) => <option key={s.id} value={s.id}>{s.name}</option>)}
            </select>
          </div>
        </div>
        <DialogFooter>
          <Button disabled={saving || !shipmentFormReady(form, creating)} onClick={() => void save()}>
            {creating ? 'Create shipment' : 'Save changes'}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
