'use client';

import { useCallback, useState } from 'react';
import { ArrowLeft, RefreshCw } from 'lucide-react';
import { apiFetch } from '@/foundation/api';
import { MY_DELIVERIES_POLL_MS } from '../restaurant/queuePoller';
import { usePolledList } from '../restaurant/useFloor';
import { FloorGate } from '../restaurant/FloorGate';
import { Badge, BundledShellLinkButton, Button, Card, CardContent, EmptyState, PageContainer, PageHeader, useToast } from '../projects/projectKit';
import { deliveryStatusLabel, readMyDeliveries, riderMayFail, riderNextStep, type Delivery, type DeliveryStatus } from './deliveryRecords';
import { useDeliverySettings } from './useDeliveries';

function RiderCard({ delivery, tracking, onMoved }: { delivery: Delivery; tracking: boolean; onMoved: () => void }) {
  const { toast } = useToast();
  const [sending, setSending] = useState(false);
  const next = riderNextStep(delivery.status);
  async function move(status: DeliveryStatus) {
    setSending(true);
    try {
      await apiFetch(`/api/v1/deliveries/${encodeURIComponent(delivery.id)}`, { method: 'PATCH', body: JSON.stringify({ status }) });
    } catch (error) {
      toast({ title: error instanceof Error ? error.message : 'Could not update the delivery', variant: 'destructive' });
    } finally {
      setSending(false);
      onMoved();
    }
  }
  return (
    <Card data-testid="rider-card">
      <CardContent className="space-y-1 p-4 text-sm">
        <div className="flex items-center justify-between gap-2">
          <span className="font-semibold">{delivery.customerName}</span>
          <Badge variant="secondary">{deliveryStatusLabel(delivery.status)}</Badge>
        </div>
        <p>{delivery.address}</p>
        {delivery.customerPhone ? <p className="text-muted-foreground">{delivery.customerPhone}</p> : null}
        {tracking && delivery.trackingId ? <p>Tracking: {delivery.trackingId}{delivery.courierService ? ` (${delivery.courierService})` : ''}</p> : null}
        {delivery.notes ? <p className="text-muted-foreground">{delivery.notes}</p> : null}
        <div className="flex flex-wrap gap-2 pt-2">
          {next ? <Button size="sm" disabled={sending} onClick={() => void move(next.to)}>{next.label}</Button> : null}
          {riderMayFail(delivery.status) ? <Button size="sm" variant="outline" disabled={sending} onClick={() => void move('FAILED')}>Mark failed</Button> : null}
        </div>
      </CardContent>
    </Card>
  );
}

function MyDeliveries() {
  const tracking = useDeliverySettings().courierTrackingEnabled;
  const fetchMine = useCallback(async (signal: AbortSignal) => readMyDeliveries(await apiFetch<unknown>('/api/v1/deliveries/me', { signal })), []);
  const mine = usePolledList(fetchMine, MY_DELIVERIES_POLL_MS);
  const failed = mine.error !== null && mine.error !== undefined;
  return (
    <PageContainer>
      <PageHeader
        title={<span className="flex items-center gap-2"><BundledShellLinkButton href="/deliveries" variant="ghost" className="px-2"><ArrowLeft className="h-4 w-4" aria-label="Back" /></BundledShellLinkButton>My deliveries</span>}
        description="Update status as you deliver"
        actions={<Button variant="outline" onClick={mine.refresh}><RefreshCw className="mr-1 h-4 w-4" />Refresh</Button>}
      />
      {mine.data === undefined && !failed ? <p className="text-sm text-muted-foreground">Loading your deliveries...</p> : null}
      {failed ? <p className="text-sm text-destructive">{mine.error instanceof Error && mine.error.message ? mine.error.message : 'Failed to load deliveries'}</p> : null}
      {mine.data && mine.data.length === 0 ? <EmptyState title="No active deliveries" description="Assigned deliveries appear here." /> : null}
      <div className="grid gap-3 md:grid-cols-2">
        {(mine.data ?? []).map((d) => <RiderCard key={d.id} delivery={d} tracking={tracking} onMoved={mine.refresh} />)}
      </div>
    </PageContainer>
  );
}

export function MyDeliveriesPage() {
  return (
    <FloorGate moduleKey="deliveries" off="Turn on Deliveries in Manage Organization → Features.">
      <MyDeliveries />
    </FloorGate>
  );
}
