'use client';

import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR, orgTodayKey } from '@/foundation/format';
import { ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { Button, Card, CardContent, Input, PageContainer, PageHeader } from '@/foundation/ui';
import { errorText, formatDay } from '../shared';
import { topCustomersCaption, topCustomersQuery, type TopCustomerRow, type TopCustomersPreset, type TopCustomersSort } from './customerLabel';

const PRESETS: readonly [TopCustomersPreset, string][] = [
  ['today', 'Today'],
  ['week', 'This week'],
  ['month', 'This month'],
  ['date', 'Date'],
  ['range', 'Range'],
];
const SORTS: readonly [TopCustomersSort, string][] = [
  ['amount', 'Highest spend'],
  ['orders', 'Most orders'],
  ['items', 'Most items'],
];

function Tile({ label, value, hint }: { label: string; value: string; hint?: string }) {
  return (
    <Card>
      <CardContent className="p-4">
        <div className="text-sm text-muted-foreground">{label}</div>
        <div className="text-xl font-semibold tabular-nums">{value}</div>
        {hint ? <div className="text-xs text-muted-foreground">{hint}</div> : null}
      </CardContent>
    </Card>
  );
}

function TopCustomers() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const timeZone = useAuthStore((s) => s.timezone);
  const today = orgTodayKey(timeZone);
  const [preset, setPreset] = useState<TopCustomersPreset>('month');
  const [sort, setSort] = useState<TopCustomersSort>('amount');
  const [date, setDate] = useState(today);
  const [from, setFrom] = useState(today);
  const [to, setTo] = useState(today);
  const dates = { date, from, to, today };
  const query = topCustomersQuery(preset, dates, sort);
  const caption = topCustomersCaption(preset, dates);
  const answer = useQuery({
    queryKey: [...queryKeys.modules.shop.topCustomers(orgId, query)],
    queryFn: ({ signal }) => apiFetch<{ customers: TopCustomerRow[] }>(`/api/v1/shop/customers/top?${query}`, { signal }),
    enabled: orgId !== '',
  });
  const rows = answer.data?.customers ?? [];
  const combined = rows.reduce((sum, row) => sum + BigInt(row.totalPaise || '0'), 0n);
  const top = rows[0];
  const chart = rows.slice(0, 10);
  const biggest = chart.reduce((max, row) => (BigInt(row.totalPaise || '0') > max ? BigInt(row.totalPaise || '0') : max), 1n);
  return (
    <PageContainer className="py-4">
      <PageHeader title="Top customers" description="Ranked by purchase history (excludes cancelled invoices; returns deducted)" />
      <div className="mb-3 flex flex-wrap items-center gap-2">
        {PRESETS.map(([key, label]) => (
          <Button key={key} size="sm" variant={preset === key ? 'default' : 'outline'} onClick={() => setPreset(key)}>
            {label}
          </Button>
        ))}
        {preset === 'date' ? <Input type="date" aria-label="Day" className="w-40" value={date} onChange={(e) => setDate(e.target.value)} /> : null}
        {preset === 'range' ? (
          <>
            <Input type="date" aria-label="From" className="w-40" value={from} onChange={(e) => setFrom(e.target.value)} />
            <Input type="date" aria-label="To" className="w-40" value={to} onChange={(e) => setTo(e.target.value)} />
          </>
        ) : null}
      </div>
      <div className="mb-4 flex flex-wrap gap-2">
        {SORTS.map(([key, label]) => (
          <Button key={key} size="sm" variant={sort === key ? 'default' : 'outline'} onClick={() => setSort(key)}>
            {label}
          </Button>
        ))}
      </div>
      {answer.isLoading ? (
        <p className="text-sm text-muted-foreground">Loading report…</p>
      ) : answer.isError ? (
        <p className="text-sm text-destructive">{errorText(answer.error, 'Failed to load analytics')}</p>
      ) : (
        <>
          <div className="mb-4 grid gap-3 sm:grid-cols-3">
            <Tile label="Customers in list" value={rows.length.toLocaleString('en-IN')} hint={caption} />
            <Tile label="Combined spend" value={formatINR(combined)} />
            <Tile label="Top customer" value={top ? formatINR(top.totalPaise) : '—'} hint={top?.name} />
          </div>
          {chart.length > 0 ? (
            <Card className="mb-4">
              <CardContent className="space-y-1 p-4">
                <div className="mb-2 text-sm font-medium">Spend by customer</div>
                {chart.map((row) => (
                  <div key={`${row.name}-${row.phone}`} className="flex items-center gap-2 text-xs">
                    <span className="w-32 truncate">{row.name}</span>
                    <div className="h-3 rounded bg-primary" style={{ width: `${Number((BigInt(row.totalPaise || '0') * 100n) / biggest)}%` }} />
                    <span className="tabular-nums">{formatINR(row.totalPaise)}</span>
                  </div>
                ))}
              </CardContent>
            </Card>
          ) : null}
          <Card>
            <CardContent className="p-4">
              <div className="mb-2 text-xs font-semibold tracking-wide text-muted-foreground">TOP CUSTOMERS — {caption.toUpperCase()}</div>
              {rows.length === 0 ? (
                <p className="text-sm text-muted-foreground">No sales in this period</p>
              ) : (
                <ol className="space-y-2 text-sm">
                  {rows.map((row, index) => (
                    <li key={`${row.name}-${row.phone}-${index}`} className="flex justify-between gap-3 border-b pb-2 last:border-b-0" data-testid="top-customer">
                      <div>
                        <span className="mr-2 font-semibold">{index + 1}.</span>
                        {row.name} <span className="text-muted-foreground">{row.phone ?? 'No phone'}</span>
                        <div className="text-xs text-muted-foreground">
                          {row.orderCount} orders · {row.itemCount} items · Avg {formatINR(row.averageOrderPaise)}
                          {BigInt(row.outstandingPaise || '0') > 0n ? ` · Udhaar ${formatINR(row.outstandingPaise)}` : ''}
                          {row.lastPurchaseDate ? ` · Last ${formatDay(`${row.lastPurchaseDate}T00:00:00`)}` : ''}
                        </div>
                      </div>
                      <div className="font-semibold tabular-nums">{formatINR(row.totalPaise)}</div>
                    </li>
                  ))}
                </ol>
              )}
            </CardContent>
          </Card>
        </>
      )}
    </PageContainer>
  );
}

export function TopCustomersPage() {
  return (
    <ModuleGate moduleKey="shop_sales">
      <TopCustomers />
    </ModuleGate>
  );
}
