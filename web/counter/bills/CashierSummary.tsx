'use client';

import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { Button, Card, CardContent } from '@/foundation/ui';
import { CASHIER_PERIODS, cashierSummaryTiles, cashierSummaryUrl, DEFAULT_CASHIER_PERIOD, type CashierPeriod, type CashierSummaryAnswer } from './cashierSummaryRules';

/** "Your counter": the cashier's own bills and takings over a chosen period. */
export function CashierSummary({ orgId }: { orgId: string }) {
  const [period, setPeriod] = useState<CashierPeriod>(DEFAULT_CASHIER_PERIOD);
  const summary = useQuery({
    queryKey: [...queryKeys.modules.shop.dashboard(orgId, { cashierSummary: period })],
    queryFn: ({ signal }) => apiFetch<CashierSummaryAnswer>(cashierSummaryUrl(period), { signal }),
    staleTime: 30_000,
  });
  const label = summary.data?.periodLabel ?? CASHIER_PERIODS.find((entry) => entry.value === period)?.label ?? '';
  return (
    <section className="mb-4 rounded-lg border p-4" data-testid="cashier-summary">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <h2 className="font-semibold">Your counter — {label}</h2>
          <p className="text-sm text-muted-foreground">Bills you ran at this branch — up to the last 30 days only.</p>
        </div>
        <div className="flex gap-1">
          {CASHIER_PERIODS.map((entry) => (
            <Button key={entry.value} size="sm" variant={entry.value === period ? 'default' : 'outline'} onClick={() => setPeriod(entry.value)}>
              {entry.label}
            </Button>
          ))}
        </div>
      </div>
      {summary.data ? (
        <div className="mt-3 grid grid-cols-2 gap-2 sm:grid-cols-3 lg:grid-cols-7">
          {cashierSummaryTiles(summary.data, period).map((tile) => (
            <Card key={tile.label}>
              <CardContent className="p-3">
                <div className="text-xs text-muted-foreground">{tile.label}</div>
                <div className="text-lg font-semibold tabular-nums">{tile.paise !== undefined ? formatINR(tile.paise) : tile.count}</div>
                {tile.hint ? <div className="text-xs text-muted-foreground">{tile.hint}</div> : null}
              </CardContent>
            </Card>
          ))}
        </div>
      ) : (
        <p className="mt-3 text-sm text-muted-foreground">Loading your counter totals…</p>
      )}
    </section>
  );
}
