'use client';

import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { useShopPath } from '@/foundation/shell';
import { useAuthStore } from '@/foundation/session';
import { Button, ShopNavLink } from '@/foundation/ui';
import { ReportPageHeader, ReportPageShell } from '@/customers/reports/ReportFrame';
import { WhatsAppStatusBadge } from '@/customers/reports/WhatsAppStatusBadge';

interface WhatsAppMessage {
  id: string;
  billNumber: string | null;
  customerPhoneMasked: string | null;
  status: string | null;
  errorMessage: string | null;
  createdAt: string;
}

export function WhatsAppLogPage() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const { shopPath } = useShopPath();
  const log = useQuery({
    queryKey: [...queryKeys.org(orgId), 'shop', 'whatsapp', 'messages'],
    queryFn: () => apiFetch<{ items: WhatsAppMessage[] }>('/api/v1/shop/whatsapp/messages?limit=30'),
    enabled: orgId !== '',
  });
  const items = log.data?.items ?? [];
  return (
    <ReportPageShell className="max-w-4xl">
      <ReportPageHeader
        title="WhatsApp invoices"
        description="Delivery status for invoices sent via Meta WhatsApp Cloud API."
        actions={
          <>
            <Button variant="outline" size="sm" disabled={log.isFetching} onClick={() => void log.refetch()}>
              Refresh
            </Button>
            <Button asChild variant="ghost" size="sm">
              <ShopNavLink href={shopPath('/invoices')}>Back to invoices</ShopNavLink>
            </Button>
          </>
        }
      />
      {log.isPending ? <p className="text-sm text-muted-foreground">Loading WhatsApp log...</p> : null}
      {log.isError ? <p className="text-sm text-destructive">{log.error instanceof Error ? log.error.message : 'Failed to load'}</p> : null}
      {log.data && items.length === 0 ? <p className="text-sm text-muted-foreground">No WhatsApp invoice messages yet.</p> : null}
      {items.length > 0 ? (
        <ul className="divide-y rounded-xl border">
          {items.map((m) => (
            <li key={m.id} className="flex flex-wrap items-center justify-between gap-2 px-4 py-3 text-sm">
              <div className="min-w-0">
                <div className="flex items-center gap-2">
                  <span className="font-medium">{m.billNumber ?? 'Bill'}</span>
                  <WhatsAppStatusBadge status={m.status} />
                </div>
                <div className="text-muted-foreground">{m.customerPhoneMasked ?? ''}</div>
                {m.errorMessage ? <div className="text-destructive">{m.errorMessage}</div> : null}
              </div>
              <span className="text-muted-foreground">{new Date(m.createdAt).toLocaleString('en-IN', { dateStyle: 'medium', timeStyle: 'short' })}</span>
            </li>
          ))}
        </ul>
      ) : null}
    </ReportPageShell>
  );
}
