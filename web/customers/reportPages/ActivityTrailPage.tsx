'use client';

import { useInfiniteQuery, useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { apiFetch, queryKeys, type CursorPage } from '@/foundation/api';
import { useDebouncedValue } from '@/foundation/format';
import { isModuleEnabled, useActiveOrgModules } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { Button, DateRangePicker, Input, LoadMoreTrigger } from '@/foundation/ui';
import { useDevMode } from '@/counter/cashier';
import { ACTIVITY_DATES, ACTIVITY_MODULES, activityDetailNotes, activityListUrl, type ActivityDetail } from '@/customers/reports/activityQuery';
import { ReportPageHeader, ReportPageShell, ReportToolbarCard } from '@/customers/reports/ReportFrame';

interface ActivityRow {
  id: string;
  description: string;
  userName: string;
  userRole: string;
  module: string;
  createdAt: string;
}

export function ActivityTrailPage() {
  const { enabledModules } = useActiveOrgModules();
  if (!isModuleEnabled(enabledModules, 'shop_activity')) {
    return (
      <ReportPageShell>
        <p className="text-sm text-muted-foreground">Activity Trail is owner-only. Enable it in Features.</p>
      </ReportPageShell>
    );
  }
  return <ActivityTrail />;
}

function ActivityTrail() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const { unlocked } = useDevMode();
  const [search, setSearch] = useState('');
  const q = useDebouncedValue(search, 300);
  const [module, setModule] = useState('all');
  const [date, setDate] = useState('all');
  const [range, setRange] = useState({ from: '', to: '' });
  const [userId, setUserId] = useState('');
  const [open, setOpen] = useState<string | null>(null);
  const filters = { q, module, date, from: range.from, to: range.to, userId };
  const actors = useQuery({
    queryKey: [...queryKeys.org(orgId), 'shop', 'activity', 'actors'],
    queryFn: () => apiFetch<{ id: string; name: string }[]>('/api/v1/shop/activity?actors=1'),
    enabled: orgId !== '',
  });
  // The retail unlock changes which bills the trail may show: fetched again when it does.
  const list = useInfiniteQuery({
    queryKey: [...queryKeys.org(orgId), 'shop', 'activity', filters, unlocked],
    queryFn: ({ pageParam }) => apiFetch<CursorPage<ActivityRow>>(activityListUrl(filters, pageParam)),
    initialPageParam: null as string | null,
    getNextPageParam: (page) => (page.hasMore ? page.nextCursor : undefined),
    enabled: orgId !== '',
  });
  const rows = list.data?.pages.flatMap((page) => page.items) ?? [];
  return (
    <ReportPageShell className="max-w-5xl">
      <ReportPageHeader title="Activity Trail" description="Append-only audit trail — filter by module, date, or person" />
      <ReportToolbarCard>
        <Input value={search} onChange={(e) => setSearch(e.target.value)} placeholder="Search actions, descriptions, people…" aria-label="Search" className="w-full sm:w-80" />
        <label className="flex items-center gap-2 text-sm">
          Person
          <select className="h-9 rounded-md border bg-background px-2 text-sm" value={userId} onChange={(e) => setUserId(e.target.value)}>
            <option value="">Everyone</option>
            {(actors.data ?? []).map((a) => (
              <option key={a.id} value={a.id}>
                {a.name}
              </option>
            ))}
          </select>
        </label>
        <div className="flex w-full flex-wrap gap-1" role="group" aria-label="Module">
          {ACTIVITY_MODULES.map(([key, label]) => (
            <Button key={key} size="sm" variant={module === key ? 'default' : 'outline'} aria-pressed={module === key} onClick={() => setModule(key)}>
              {label}
            </Button>
          ))}
        </div>
        <div className="flex w-full flex-wrap items-center gap-1" role="group" aria-label="Date">
          {ACTIVITY_DATES.map(([key, label]) => (
            <Button key={key} size="sm" variant={date === key ? 'secondary' : 'ghost'} aria-pressed={date === key} onClick={() => setDate(key)}>
              {label}
            </Button>
          ))}
          {date === 'custom' ? (
            <DateRangePicker from={range.from} to={range.to} onFromChange={(from) => setRange((r) => ({ ...r, from }))} onToChange={(to) => setRange((r) => ({ ...r, to }))} placeholder="Date range" className="w-64" />
          ) : null}
        </div>
      </ReportToolbarCard>
      {list.isPending ? <p className="text-sm text-muted-foreground">Loading activity trail...</p> : null}
      {list.isError ? <p className="text-sm text-destructive">{list.error instanceof Error ? list.error.message : 'Failed to load'}</p> : null}
      {list.data && rows.length === 0 ? <p className="text-sm text-muted-foreground">No activity matches these filters.</p> : null}
      {rows.length > 0 ? (
        <ul className="divide-y rounded-xl border">
          {rows.map((row) => (
            <li key={row.id}>
              <button
                type="button"
                data-testid="activity-row"
                className="flex w-full items-start justify-between gap-3 px-4 py-3 text-left text-sm hover:bg-muted/40"
                aria-expanded={open === row.id} onClick={() => setOpen(open === row.id ? null : row.id)}>
                <span className="min-w-0">
                  <span className="block font-medium">{row.description}</span>
                  <span className="block text-muted-foreground">
                    {row.userName} · {row.userRole} · {row.module}
                  </span>
                </span>
                <span className="shrink-0 text-right text-muted-foreground">
                  <span className="block">{new Date(row.createdAt).toLocaleDateString('en-IN')}</span>
                  <span className="block">{new Date(row.createdAt).toLocaleTimeString('en-IN', { hour: '2-digit', minute: '2-digit' })}</span>
                </span>
              </button>
              {open === row.id ? <ActivityDetails orgId={orgId} id={row.id} /> : null}
            </li>
          ))}
        </ul>
      ) : null}
      <LoadMoreTrigger hasMore={list.hasNextPage} isLoading={list.isFetchingNextPage} onLoadMore={() => void list.fetchNextPage()} />
    </ReportPageShell>
  );
}

function ActivityDetails({ orgId, id }: { orgId: string; id: string }) {
  const detail = useQuery({
    queryKey: [...queryKeys.org(orgId), 'shop', 'activity', 'detail', id],
    queryFn: () => apiFetch<ActivityDetail>(`/api/v1/shop/activity/${encodeURIComponent(id)}`),
  });
  const d = detail.data;
  return (
    <div className="space-y-1 border-t bg-muted/30 px-4 py-3 text-sm" data-testid="activity-detail">
      {detail.isPending ? <p className="text-muted-foreground">Loading details…</p> : null}
      {detail.isError ? <p className="text-destructive">Couldn&apos;t load details.</p> : null}
      {d ? (
        <>
          {d.actor ? <p className="text-muted-foreground">{`By ${d.actor.name} (${d.actor.role})`}</p> : null}
          <p className="font-medium">{d.description}</p>
          {(d.details ?? []).length > 0 ? (
            <dl className="grid grid-cols-[max-content_1fr] gap-x-4 gap-y-0.5">
              {d.details.map((pair, i) => (
                <div key={i} className="contents">
                  <dt className="text-muted-foreground">{pair.label}</dt>
                  <dd>{String(pair.value ?? '')}</dd>
                </div>
              ))}
            </dl>
          ) : null}
          {activityDetailNotes(d).map((note) => (
            <p key={note} className="text-muted-foreground">
              {note}
            </p>
          ))}
          {d.entityType ? <p className="text-xs text-muted-foreground">{`${d.entityType} ${d.entityId ?? ''}`}</p> : null}
        </>
      ) : null}
    </div>
  );
}
