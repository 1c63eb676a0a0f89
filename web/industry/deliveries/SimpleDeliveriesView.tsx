'use client';

import { useState } from 'react';
import { Plus } from 'lucide-react';
import { apiFetch } from '@/foundation/api';
import { fieldClassName } from '@/foundation/ui';
import {
  Badge, BundledShellLinkButton, Button, Card, CardContent, Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, EmptyState, Input, Label,
  PageContainer, PageHeader, useToast,
} from '../projects/projectKit';
import { deliveryStatusLabel, type Delivery } from './deliveryRecords';
import type { StaffOption } from './ShipmentFormDialog';
import { refreshDeliveries, useActiveStaff, useDeliveryList } from './useDeliveries';

const SIMPLE_FILTERS = ['all', 'PENDING', 'ASSIGNED', 'OUT_FOR_DELIVERY', 'DELIVERED', 'FAILED'] as const;
type SimpleFilter = (typeof SIMPLE_FILTERS)[number];

/** The phone field while typing: digits only, at most ten. */
export function phoneDigits(text: string): string {
  return text.replace(/\D/g, '').slice(0, 10);
}

function StaffSelect({ id, value, staff, onChange }: { id: string; value: string; staff: readonly StaffOption[]; onChange: (v: string) => void }) {
  return (
    <select id={id} className={`${fieldClassName} h-10`} value={value} onChange={(e) => onChange(e.target.value)}>
      <option value="">Unassigned</option>
      {staff.map((s) => <option key={s.id} value={s.id}>{s.name}</option>)}
    </select>
  );
}

function NewDeliveryDialog({ open, onOpenChange, staff }: { open: boolean; onOpenChange: (o: boolean) => void; staff: readonly StaffOption[] }) {
  const { toast } = useToast();
  const [form, setForm] = useState({ customerName: '', customerPhone: '', address: '', assignedStaffId: '' });
  const [saving, setSaving] = useState(false);
  async function create() {
    setSaving(true);
    try {
      const body: Record<string, string> = { customerName: form.customerName.trim(), address: form.address.trim() };
      if (form.customerPhone) body.customerPhone = form.customerPhone;
      if (form.assignedStaffId) body.assignedStaffId = form.assignedStaffId;
      await apiFetch('/api/v1/deliveries', { method: 'POST', body: JSON.stringify(body) });
      await refreshDeliveries();
      setForm({ customerName: '', customerPhone: '', address: '', assignedStaffId: '' });
      onOpenChange(false);
    } catch (error) {
      toast({ title: error instanceof Error ? error.message : 'Could not create the delivery', variant: 'destructive' });
    } finally {
      setSaving(false);
    }
  }
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader><DialogTitle>New delivery</DialogTitle></DialogHeader>
        <div className="space-y-3">
          <div className="space-y-1"><Label htmlFor="nd-name">Customer name</Label>
            <Input id="nd-name" value={form.customerName} onChange={(e) => setForm((f) => ({ ...f, customerName: e.target.value }))} /></div>
          <div className="space-y-1"><Label htmlFor="nd-phone">Phone</Label>
            <Input id="nd-phone" inputMode="numeric" value={form.customerPhone} onChange={(e) => setForm((f) => ({ ...f, customerPhone: phoneDigits(e.target.value) }))} /></div>
          <div className="space-y-1"><Label htmlFor="nd-address">Address</Label>
            <Input id="nd-address" value={form.address} onChange={(e) => setForm((f) => ({ ...f, address: e.target.value }))} /></div>
          <div className="space-y-1"><Label htmlFor="nd-staff">Assign to (optional)</Label>
            <StaffSelect id="nd-staff" value={form.assignedStaffId} staff={staff} onChange={(v) => setForm((f) => ({ ...f, assignedStaffId: v }))} /></div>
        </div>
        <DialogFooter>
          <Button disabled={saving || form.customerName.trim() === '' || form.address.trim() === ''} onClick={() => void create()}>Create delivery</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

function DeliveryCard({ delivery, staff, canAssign }: { delivery: Delivery; staff: readonly StaffOption[]; canAssign: boolean }) {
  const { toast } = useToast();
  const [assigning, setAssigning] = useState(false);
  async function assign(staffId: string) {
    if (!staffId) return;
    setAssigning(true);
    try {
      await apiFetch(`/api/v1/deliveries/${encodeURIComponent(delivery.id)}`, { method: 'PATCH', body: JSON.stringify({ assignedStaffId: staffId }) });
      await refreshDeliveries();
    } catch (error) {
      toast({ title: error instanceof Error ? error.message : 'Could not assign', variant: 'destructive' });
    } finally {
      setAssigning(false);
    }
  }
  return (
    <Card data-testid="delivery-card">
      <CardContent className="space-y-1 p-4 text-sm">
        <div className="flex items-center justify-between gap-2">
          <span className="font-semibold">{delivery.customerName}</span>
          <Badge variant="secondary">{deliveryStatusLabel(delivery.status)}</Badge>
        </div>
        <p>{delivery.address}</p>
        {delivery.customerPhone ? <p className="text-muted-foreground">{delivery.customerPhone}</p> : null}
        <p className="text-muted-foreground">Assigned: {delivery.assignedStaffName ?? 'Unassigned'}</p>
        {canAssign && !delivery.assignedStaffId ? (
          <div className="pt-1">
            <select aria-label="Assign staff" className={`${fieldClassName} h-9`} disabled={assigning} value="" onChange={(e) => void assign(e.target.value)}>
              <option value="">Assign staff</option>
              {staff.map((s) => <option key={s.id} value={s.id}>{s.name}</option>)}
            </select>
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}

export function SimpleDeliveriesView({ manage }: { manage: boolean }) {
  const [filter, setFilter] = useState<SimpleFilter>('all');
  const [creating, setCreating] = useState(false);
  const list = useDeliveryList(filter);
  const staff = useActiveStaff(manage).data ?? [];
  const rows = list.data ?? [];
  return (
    <PageContainer>
      <PageHeader
        title="Deliveries"
        description="Assign and track delivery orders"
        actions={
          <>
            <BundledShellLinkButton href="/deliveries/me" variant="outline">My deliveries</BundledShellLinkButton>
            {manage ? <Button onClick={() => setCreating(true)}><Plus className="mr-1 h-4 w-4" />New delivery</Button> : null}
          </>
        }
      />
      <select aria-label="Status filter" className={`${fieldClassName} mb-4 h-10 max-w-xs`} value={filter} onChange={(e) => setFilter(e.target.value as SimpleFilter)}>
        {SIMPLE_FILTERS.map((f) => <option key={f} value={f}>{f === 'all' ? 'All statuses' : deliveryStatusLabel(f)}</option>)}
      </select>
      {list.isLoading ? <p className="text-sm text-muted-foreground">Loading deliveries...</p> : null}
      {list.isError ? <p className="text-sm text-destructive">{list.error instanceof Error ? list.error.message : 'Failed to load deliveries'}</p> : null}
      {list.data && rows.length === 0 ? <EmptyState title="No deliveries" description="Create a delivery to assign to staff." /> : null}
      <div className="grid gap-3 md:grid-cols-2 xl:grid-cols-3">
        {rows.map((d) => <DeliveryCard key={d.id} delivery={d} staff={staff} canAssign={manage} />)}
      </div>
      {manage ? <NewDeliveryDialog open={creating} onOpenChange={setCreating} staff={staff} /> : null}
    </PageContainer>
  );
}
