'use client';

import { useVirtualizer } from '@tanstack/react-virtual';
import { memo, useCallback, useMemo, useRef, useState } from 'react';
import { CheckCircle2, Download, Pencil, Plus, Settings } from 'lucide-react';
import { apiFetch, apiFetchBlob } from '@/foundation/api';
import type { DeliveryTrackingSettings } from '@/foundation/org';
import { BundledShellLink, useShopPath } from '@/foundation/shell';
import { fieldClassName } from '@/foundation/ui';
import { downloadBlob } from '@/customers/reports/downloadBlob';
import { Badge, BundledShellLinkButton, Button, EmptyState, PageContainer, PageHeader, useToast } from '../projects/projectKit';
import { DeleteDeliveriesDialog } from './DeleteDeliveriesDialog';
import { DeliverySettingsDialog } from './DeliverySettingsDialog';
import {
  deliveriesExportFileName, deliveryStatusLabel, expectedToday, expectedTodayText, formatDeliveryDate, isOpenDelivery, isReadyToShip, markDeliveredQuestion,
  SHIPMENT_FILTERS, shownShipments, type Delivery, type ShipmentFilter,
} from './deliveryRecords';
import { ShipmentFormDialog } from './ShipmentFormDialog';
import { refreshDeliveries, useActiveStaff, useDeliveryList } from './useDeliveries';

/** Marks shipments delivered in one call, stamped now. */
export async function markDelivered(ids: readonly string[], now: Date = new Date()): Promise<void> {
  await apiFetch('/api/v1/deliveries/bulk-status', { method: 'POST', body: JSON.stringify({ ids, status: 'DELIVERED', deliveredAt: now.toISOString() }) });
}

interface RowProps {
  row: Delivery;
  index: number;
  selected: boolean;
  billHref: string | null;
  onToggle: (id: string) => void;
  onDeliver: (ids: string[]) => void;
  onEdit: (row: Delivery) => void;
}

/** From this many rows on, only the rows in sight are in the page (a courier shop's months of shipments). */
export const SHIPMENT_VIRTUAL_FROM_ROWS = 200;
/** No row is lower than this (one line of text), so the rows in sight always fill the box. */
const MIN_ROW_HEIGHT_PX = 40;

const ACTION_CELL = 'sticky right-0 bg-card shadow-[-1px_0_0_hsl(var(--border))]';

const ShipmentRow = memo(function ShipmentRow({ row, index, selected, billHref, onToggle, onDeliver, onEdit }: RowProps) {
  const ready = isReadyToShip(row);
  return (
    <tr className="border-t align-top [&>td]:px-1.5 [&>td]:py-1.5" data-testid="shipment-row">
      <td><input type="checkbox" aria-label={`Select ${row.customerName}`} checked={selected} onChange={() => onToggle(row.id)} /></td>
      <td className="tabular-nums">{index + 1}</td>
      <td className="break-all">{billHref && row.billNumber ? <BundledShellLink className="text-primary underline" href={billHref}>{row.billNumber}</BundledShellLink> : (row.billNumber ?? '—')}</td>
      <td>
        <div className="font-medium">{row.customerName}</div>
        {row.needsCourierDetails ? <Badge variant="outline" className="mt-1 whitespace-nowrap border-amber-400 px-1.5 text-[10px] text-amber-700">Courier details pending</Badge>
          : ready ? <Badge variant="outline" className="mt-1 whitespace-nowrap border-emerald-400 px-1.5 text-[10px] text-emerald-700">Ready to ship</Badge> : null}
      </td>
      <td className="whitespace-nowrap tabular-nums">{row.customerPhone ?? '—'}</td>
      <td className="tabular-nums">{row.pinCode ?? '—'}</td>
      <td>{row.productCategory ?? '—'}</td>
      <td className="whitespace-nowrap">{row.sizeLabel ?? '—'}</td>
      <td className="whitespace-nowrap">{formatDeliveryDate(row.scheduledAt)}</td>
      <td>{row.courierService ?? '—'}</td>
      <td className="whitespace-nowrap">{row.trackingId ?? '—'}</td>
      <td className="whitespace-nowrap">{formatDeliveryDate(row.dispatchedAt)}</td>
      <td className="whitespace-nowrap">{formatDeliveryDate(row.deliveredAt)}</td>
      <td>{deliveryStatusLabel(row.status)}</td>
      {/* Kept in view at the right edge, whatever the window's width. */}
      <td className={ACTION_CELL}>
        <div className="flex justify-end">
          {isOpenDelivery(row) ? (
            <Button variant="ghost" size="icon" className="h-7 w-7" aria-label="Mark delivered" onClick={() => onDeliver([row.id])}><CheckCircle2 className="h-4 w-4" /></Button>
          ) : null}
          <Button variant="ghost" size="icon" className="h-7 w-7" aria-label="Edit shipment" onClick={() => onEdit(row)}><Pencil className="h-4 w-4" /></Button>
        </div>
      </td>
    </tr>
  );
});

export function ShipmentTrackingView({ manage, settings }: { manage: boolean; settings: DeliveryTrackingSettings }) {
  const { toast } = useToast();
  const { shopPath } = useShopPath();
  const [filter, setFilter] = useState<ShipmentFilter>('all');
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [editing, setEditing] = useState<Delivery | null>(null);
  const [creating, setCreating] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const list = useDeliveryList(filter);
  const staff = useActiveStaff(manage).data ?? [];
  const rows = useMemo(() => shownShipments(list.data ?? [], filter), [list.data, filter]);
  const today = useMemo(() => expectedToday(list.data ?? [], new Date()), [list.data]);
  const chosen = rows.filter((r) => selected.has(r.id)).map((r) => r.id);
  const virtual = rows.length >= SHIPMENT_VIRTUAL_FROM_ROWS;
  const scrollRef = useRef<HTMLDivElement>(null);
  // The library hands back functions the compiler cannot see through; the rows are read every render.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: virtual ? rows.length : 0,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => MIN_ROW_HEIGHT_PX,
    overscan: 12,
    initialRect: { width: 1000, height: 600 },
  });
  const items = virtual ? virtualizer.getVirtualItems() : [];
  const shown = virtual ? items.map((item) => item.index) : rows.map((_, i) => i);
  const top = items.length > 0 ? items[0]!.start : 0;
  const bottom = items.length > 0 ? virtualizer.getTotalSize() - items[items.length - 1]!.end : 0;
  const allChosen = rows.length > 0 && chosen.length === rows.length;

  const toggle = useCallback((id: string) => setSelected((s) => {
    const next = new Set(s);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    return next;
  }), []);

  const deliver = useCallback(async (ids: string[]) => {
    if (ids.length === 0 || !window.confirm(markDeliveredQuestion(ids.length))) return;
    try {
      await markDelivered(ids);
      setSelected(new Set());
      await refreshDeliveries();
    } catch (error) {
      toast({ title: error instanceof Error ? error.message : 'Could not mark delivered', variant: 'destructive' });
    }
  }, [toast]);
  const onDeliver = useCallback((ids: string[]) => void deliver(ids), [deliver]);

  async function exportCsv() {
    try {
      const query = filter === 'all' || filter === 'needs_courier' || filter === 'ready_to_ship' ? '' : `?status=${encodeURIComponent(filter)}`;
      downloadBlob(await apiFetchBlob(`/api/v1/deliveries/export${query}`), deliveriesExportFileName(new Date()));
    } catch {
      toast({ title: 'Export failed', variant: 'destructive' });
    }
  }

  return (
    <PageContainer width="full">
      <PageHeader
        title="Shipment tracking"
        description="Fulfill courier shipments from shop bills — one row per bill line"
        actions={
          <>
            {chosen.length > 0 ? <Button variant="outline" onClick={() => void deliver(chosen)}>Mark delivered ({chosen.length})</Button> : null}
            {chosen.length > 0 && manage ? <Button variant="destructive" onClick={() => setDeleting(true)}>Delete ({chosen.length})</Button> : null}
            <BundledShellLinkButton href="/deliveries/me" variant="outline">My deliveries</BundledShellLinkButton>
            {manage ? <Button variant="outline" onClick={() => void exportCsv()}><Download className="mr-1 h-4 w-4" />Export CSV</Button> : null}
            {manage ? <Button variant="outline" onClick={() => setSettingsOpen(true)}><Settings className="mr-1 h-4 w-4" />Settings</Button> : null}
            {manage ? <Button onClick={() => setCreating(true)}><Plus className="mr-1 h-4 w-4" />Manual shipment (no bill)</Button> : null}
          </>
        }
      />
      {today.length > 0 ? (
        <div className="mb-4 flex flex-wrap items-center justify-between gap-2 rounded-md border border-sky-300 bg-sky-50 p-3 text-sm text-sky-950 dark:bg-sky-950/40 dark:text-sky-100" data-testid="expected-today">
          <span>{expectedTodayText(today.length)}</span>
          <Button size="sm" variant="outline" onClick={() => void deliver(today.map((r) => r.id))}>Mark all delivered</Button>
        </div>
      ) : null}
      <select aria-label="Status filter" className={`${fieldClassName} mb-4 h-10 max-w-xs`} value={filter}
        onChange={(e) => { setFilter(e.target.value as ShipmentFilter); setSelected(new Set()); }}>
        {SHIPMENT_FILTERS.map(([value, label]) => <option key={value} value={value}>{label}</option>)}
      </select>
      {list.isLoading ? <p className="text-sm text-muted-foreground">Loading shipments...</p> : null}
      {list.isError ? <p className="text-sm text-destructive">{list.error instanceof Error ? list.error.message : 'Failed to load shipments'}</p> : null}
      {list.data && rows.length === 0 ? (
        <EmptyState title="No shipments" description="Courier rows appear when you bill with “Ship by courier” on retail checkout.">
          {manage ? <Button onClick={() => setCreating(true)}>Manual shipment (no bill)</Button> : null}
        </EmptyState>
      ) : null}
      {rows.length > 0 ? (
        <div ref={scrollRef} className={virtual ? 'max-h-[70vh] overflow-auto rounded-lg border' : 'overflow-x-auto rounded-lg border'}>
          <table className="w-full text-xs" data-row-count={rows.length} data-virtual={virtual ? 'true' : 'false'}>
            <thead className="sticky top-0 z-[2] bg-muted text-left text-[11px] uppercase text-muted-foreground">
              <tr>
                <th className="p-2"><input type="checkbox" aria-label="Select all" checked={allChosen}
                  onChange={() => setSelected(allChosen ? new Set() : new Set(rows.map((r) => r.id)))} /></th>
                {['SNO', 'Bill', 'Customer', 'Number', 'PIN', 'Category', 'Size', 'Expected', 'Courier', 'Tracking', 'Dispatch', 'Delivered', 'Status'].map((h) => (
                  <th key={h} className="whitespace-nowrap px-1.5 py-2">{h}</th>
                ))}
                <th className={`${ACTION_CELL} bg-muted`}><span className="sr-only">Actions</span></th>
              </tr>
            </thead>
            <tbody>
              {top > 0 ? <tr aria-hidden style={{ height: top }} /> : null}
              {shown.map((i) => {
                const row = rows[i]!;
                return (
                  <ShipmentRow key={row.id} row={row} index={i} selected={selected.has(row.id)} onToggle={toggle} onDeliver={onDeliver} onEdit={setEditing}
                    billHref={row.saleId ? shopPath(`/invoices/${encodeURIComponent(row.saleId)}`) : null} />
                );
              })}
              {bottom > 0 ? <tr aria-hidden style={{ height: bottom }} /> : null}
            </tbody>
          </table>
        </div>
      ) : null}
      {creating ? <ShipmentFormDialog row={null} open onOpenChange={setCreating} onSaved={() => void refreshDeliveries()} presets={settings} staff={staff} /> : null}
      {editing ? (
        <ShipmentFormDialog key={editing.id} row={editing} open onOpenChange={(o) => { if (!o) setEditing(null); }} onSaved={() => void refreshDeliveries()}
          presets={settings} staff={staff} />
      ) : null}
      {manage ? (
        <DeleteDeliveriesDialog ids={chosen} open={deleting} onOpenChange={setDeleting}
          onDeleted={() => { setSelected(new Set()); void refreshDeliveries(); }} />
      ) : null}
      {settingsOpen ? <DeliverySettingsDialog open onOpenChange={setSettingsOpen} settings={settings} /> : null}
    </PageContainer>
  );
}
