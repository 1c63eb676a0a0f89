'use client';

import { RefreshCw } from 'lucide-react';
import { useQuery } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { BundledShellLink, Button, FormFeedback, PageLoader, apiFetch, cn } from '@/foundation';
import { OpsPageHeader } from './OpsDataTable';
import { OPS_PATHS, failureText, formatBytes, formatDate, formatTime, opsCustomerHref } from './opsModel';

interface Summary {
  orgCount: number;
  activity: { newOrgsThisWeek: number; newOrgsThisMonth: number };
  storageUsedBytes: number;
  whatsapp?: {
    submittedThisMonth: number;
    orgsWithSends: number;
    deliveredThisMonth: number;
    failedLast7d: number;
    estimatedMetaCostInr: number;
    acceptedUtilityMessages: number;
  };
  totalUsers: number;
  activeUsers30d: number;
  totalStaff: number;
  inactiveOrgs30d: number;
  recentOrganizations: { id: string; name: string; owner: { name: string; email: string } | null; createdAt: string }[];
  platformFeed: { id: string; label: string; href?: string; at: string }[];
}

function Stat({ label, value, hint, href }: { label: string; value: ReactNode; hint?: string; href?: string }) {
  const body = (
    <>
      <p className="text-xs text-muted-foreground">{label}</p>
      <p className="text-2xl font-semibold">{value}</p>
      {hint ? <p className="text-xs text-muted-foreground">{hint}</p> : null}
    </>
  );
  const className = 'block rounded-xl border bg-card p-4';
  return href ? (
    <BundledShellLink href={href} className={cn(className, 'hover:bg-accent')}>
      {body}
    </BundledShellLink>
  ) : (
    <div className={className}>{body}</div>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="space-y-2" aria-label={title}>
      <h2 className="text-sm font-semibold uppercase text-muted-foreground">{title}</h2>
      {children}
    </section>
  );
}

export function OpsOverviewPage() {
  const query = useQuery({ queryKey: ['ops', 'summary'], queryFn: ({ signal }) => apiFetch<Summary>(OPS_PATHS.summary, { signal }), staleTime: 0, retry: false });
  const summary = query.data ?? null;
  const loading = query.isFetching;
  const error = query.error ? failureText(query.error, 'Failed to load summary') : null;
  const load = () => void query.refetch();

  const header = (
    <OpsPageHeader
      title="Overview"
      actions={
        <Button type="button" variant="outline" size="sm" onClick={load}>
          <RefreshCw aria-hidden className={cn('h-4 w-4', loading && 'animate-spin')} />
          Refresh
        </Button>
      }
    />
  );
  if (!summary) {
    return (
      <div>
        {header}
        {loading ? <PageLoader label="Loading summary…" /> : <FormFeedback error={error ?? 'Failed to load summary'} />}
      </div>
    );
  }
  const w = summary.whatsapp;
  return (
    <div className="space-y-6">
      {header}
      {error ? <FormFeedback error={error} /> : null}
      <Section title="Business">
        <div className="grid gap-3 sm:grid-cols-2">
          <Stat
            label="Organizations"
            value={summary.orgCount}
            hint={`+${summary.activity.newOrgsThisWeek} this week · +${summary.activity.newOrgsThisMonth} this month`}
            href="/ops/customers"
          />
          <Stat label="Storage used" value={formatBytes(summary.storageUsedBytes)} />
        </div>
      </Section>
      {w ? (
        <Section title="WhatsApp invoices">
          <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
            <Stat label="Sends this month" value={w.submittedThisMonth} hint={`${w.orgsWithSends} orgs with activity`} />
            <Stat label="Delivered / read" value={w.deliveredThisMonth} hint="Webhook-confirmed delivery" />
            <Stat label="Failed (7 days)" value={w.failedLast7d} hint="Check org WhatsApp config & templates" />
            <Stat label="Est. Meta utility cost" value={`₹${w.estimatedMetaCostInr.toFixed(2)}`} hint={`${w.acceptedUtilityMessages} billed sends (metered)`} />
          </div>
        </Section>
      ) : null}
      <Section title="People">
        <div className="grid gap-3 sm:grid-cols-3">
          <Stat label="Org members" value={summary.totalUsers} hint={`${summary.activeUsers30d} logged in last 30 days`} href="/ops/users" />
          <Stat label="Staff records" value={summary.totalStaff} hint="Payroll/cashier staff across all orgs" href="/ops/users" />
          <Stat label="Inactive orgs (30d)" value={summary.inactiveOrgs30d} hint="No platform activity in 30 days" href="/ops/customers" />
        </div>
      </Section>
      <div className="grid gap-6 lg:grid-cols-2">
        <Section title="Newest organizations">
          <ul className="divide-y rounded-xl border bg-card">
            {summary.recentOrganizations.length === 0 ? <li className="p-3 text-sm text-muted-foreground">No organizations yet.</li> : null}
            {summary.recentOrganizations.map((org) => (
              <li key={org.id} className="flex items-start gap-2 p-3 text-sm">
                <div className="min-w-0 flex-1">
                  <BundledShellLink className="font-medium hover:underline" href={opsCustomerHref(org.id)}>
                    {org.name}
                  </BundledShellLink>
                  <p className="truncate text-xs text-muted-foreground">
                    {org.owner?.name || 'No owner'}
                    {org.owner?.email ? ` · ${org.owner.email}` : ''}
                  </p>
                </div>
                <span className="text-xs text-muted-foreground">{formatDate(org.createdAt)}</span>
              </li>
            ))}
          </ul>
        </Section>
        <Section title="Platform activity">
          <ul className="divide-y rounded-xl border bg-card" data-testid="platform-feed">
            {summary.platformFeed.length === 0 ? <li className="p-3 text-sm text-muted-foreground">No recent events.</li> : null}
            {summary.platformFeed.map((event) => (
              <li key={event.id} className="flex items-start gap-2 p-3 text-sm">
                <span className="min-w-0 flex-1">
                  {event.href ? (
                    <BundledShellLink className="hover:underline" href={event.href}>
                      {event.label}
                    </BundledShellLink>
                  ) : (
                    event.label
                  )}
                </span>
                <span className="text-xs text-muted-foreground">{formatTime(event.at)}</span>
              </li>
            ))}
          </ul>
        </Section>
      </div>
    </div>
  );
}
