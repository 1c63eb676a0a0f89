'use client';

import { useCallback, useState } from 'react';
import { LayoutGrid, RefreshCw } from 'lucide-react';
import { apiFetch } from '@/foundation/api';
import { Badge, BundledShellLinkButton, Button, Card, CardContent, EmptyState, PageContainer, PageHeader, useToast } from '../projects/projectKit';
import { FloorGate } from './FloorGate';
import { KITCHEN_POLL_MS } from './queuePoller';
import { DIRECT_CHANNEL, nextTicketStatus, readTickets, TAKEAWAY, TICKET_STATUSES, type KitchenTicket } from './restaurantRecords';
import { usePolledList } from './useFloor';

function firedAt(iso: string): string {
  const at = new Date(iso);
  return Number.isNaN(at.getTime()) ? '' : at.toLocaleTimeString('en-IN', { hour: '2-digit', minute: '2-digit' });
}

export function TicketCard({ ticket, onMoved }: { ticket: KitchenTicket; onMoved: () => void }) {
  const { toast } = useToast();
  const [sending, setSending] = useState(false);
  const next = nextTicketStatus(ticket.status);
  async function move() {
    if (!next || sending) return;
    setSending(true);
    try {
      await apiFetch(`/api/v1/restaurant/kot/${encodeURIComponent(ticket.id)}`, { method: 'PATCH', body: JSON.stringify({ status: next }) });
      onMoved();
    } catch (error) {
      toast({ title: error instanceof Error ? error.message : 'Could not move the ticket', variant: 'destructive' });
      onMoved();
    } finally {
      setSending(false);
    }
  }
  return (
    <Card data-testid="kitchen-ticket">
      <CardContent className="space-y-2 p-3">
        <div className="flex items-center justify-between gap-2">
          <span className="font-semibold">{ticket.tableName ? `Table ${ticket.tableName}` : TAKEAWAY}</span>
          <span className="text-sm text-muted-foreground">#{ticket.roundNumber}</span>
        </div>
        <div className="flex items-center gap-2 text-xs text-muted-foreground">
          {ticket.channel !== DIRECT_CHANNEL ? <Badge variant="secondary" data-testid="ticket-channel">{ticket.channel}</Badge> : null}
          <span>{firedAt(ticket.createdAt)}</span>
        </div>
        <ul className="space-y-1 text-sm">
          {ticket.itemsJson.map((line, i) => (
            <li key={i}>
              <span className="font-medium">{line.quantity}</span> × {line.name}
              {line.notes ? <span className="block text-xs italic text-muted-foreground">{line.notes}</span> : null}
            </li>
          ))}
        </ul>
        {next ? (
          <Button size="sm" className="w-full" disabled={sending} onClick={() => void move()}>
            Mark {next.toLowerCase()}
          </Button>
        ) : null}
      </CardContent>
    </Card>
  );
}

export function KitchenBoard() {
  const fetchTickets = useCallback(async (signal: AbortSignal) => readTickets(await apiFetch<unknown>('/api/v1/restaurant/kot', { signal })), []);
  const queue = usePolledList(fetchTickets, KITCHEN_POLL_MS);
  const tickets = queue.data ?? [];
  const failed = queue.error !== null && queue.error !== undefined;
  return (
    <PageContainer width="full">
      <PageHeader
        title="Kitchen display"
        description="Live KOT queue — auto-refreshes every 10 seconds"
        actions={
          <>
            {queue.updatedAt ? <span className="text-xs text-muted-foreground" data-testid="kitchen-updated">Updated {queue.updatedAt.toLocaleTimeString('en-IN')}</span> : null}
            <Button variant="outline" onClick={queue.refresh}><RefreshCw className="mr-1 h-4 w-4" />Refresh</Button>
            <BundledShellLinkButton href="/restaurant/tables" variant="outline"><LayoutGrid className="mr-1 h-4 w-4" />Floor</BundledShellLinkButton>
          </>
        }
      />
      {queue.data === undefined && !failed ? <p className="text-sm text-muted-foreground">Loading kitchen queue...</p> : null}
      {failed ? <p className="mb-3 text-sm text-destructive">{queue.error instanceof Error && queue.error.message ? queue.error.message : 'Failed to load KOT queue'}</p> : null}
      {queue.data && tickets.length === 0 ? <EmptyState title="Kitchen clear" description="New KOT tickets will appear here when orders are fired." /> : null}
      {tickets.length > 0 ? (
        <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 xl:grid-cols-4">
          {TICKET_STATUSES.map((status) => {
            const column = tickets.filter((t) => t.status === status);
            return (
              <section key={status} aria-label={status} data-testid={`kitchen-column-${status}`} className="rounded-lg bg-muted/40 p-2">
                <h2 className="mb-2 flex items-center justify-between px-1 text-sm font-semibold">
                  <span>{status}</span>
                  <span className="rounded-full bg-background px-2 text-xs">{column.length}</span>
                </h2>
                <div className="space-y-2">
                  {column.map((t) => <TicketCard key={t.id} ticket={t} onMoved={queue.refresh} />)}
                </div>
              </section>
            );
          })}
        </div>
      ) : null}
    </PageContainer>
  );
}

export function KitchenDisplayPage() {
  return (
    <FloorGate moduleKey="restaurant_kitchen" off="Turn on Kitchen in Manage Organization → Features.">
      <KitchenBoard />
    </FloorGate>
  );
}
