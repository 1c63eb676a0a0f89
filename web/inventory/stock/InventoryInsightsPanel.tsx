'use client';

import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { rupeesToPaise } from '@/foundation/money';
import { useActiveBranch } from '@/foundation/shell';
import { useAuthStore } from '@/foundation/session';
import { Button, cn } from '@/foundation/ui';

export const INSIGHT_PERIODS = [7, 30, 90] as const;
export type InsightDays = (typeof INSIGHT_PERIODS)[number];

export interface InsightItem {
  itemId: string;
  label: string;
  qtySold: number;
  revenueRupees: number;
  stockQty: number;
}

export interface InventoryInsights {
  snapshot: { skuCount: number; totalUnits: number; stockValueRupees: number; lowStockCount: number; noBarcodeCount: number };
  topSellers: InsightItem[];
  bottomSellers: InsightItem[];
}

const number = (value: number) => value.toLocaleString('en-IN', { maximumFractionDigits: 3 });

function Card({ title, subtitle, children, className }: { title: string; subtitle?: string; children: React.ReactNode; className?: string }) {
  return (
    <div className={cn('min-w-0 rounded-xl border bg-card p-4', className)}>
      <div className="mb-2 flex items-baseline justify-between gap-2">
        <h3 className="text-sm font-semibold">{title}</h3>
        {subtitle ? <span className="text-xs text-muted-foreground">{subtitle}</span> : null}
      </div>
      {children}
    </div>
  );
}

/** The stock as it stands, its best sellers and its slow movers over 7, 30 or 90 days. */
export interface InventoryInsightsPanelProps {
  className?: string;
  /** One card above the other, for a side column; otherwise three across on wide screens. */
  stacked?: boolean;
}

export function InventoryInsightsPanel({ className, stacked = false }: InventoryInsightsPanelProps) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const branchId = useActiveBranch().branchId ?? '';
  const [days, setDays] = useState<InsightDays>(30);
  const insights = useQuery({
    queryKey: [...queryKeys.org(orgId), 'shop', 'inventory', 'insights', branchId, days],
    queryFn: () => apiFetch<InventoryInsights>(`/api/v1/shop/inventory/analytics?days=${days}`),
    enabled: orgId !== '',
    staleTime: 60_000,
  });
  const d = insights.data;
  return (
    <div className={cn('space-y-3', className)} data-testid="inventory-insights">
      <div className="flex gap-1" role="group" aria-label="Insights period">
        {INSIGHT_PERIODS.map((p) => (
          <Button key={p} size="sm" variant={days === p ? 'default' : 'outline'} aria-pressed={days === p} onClick={() => setDays(p)}>
            {`${p}d`}
          </Button>
        ))}
      </div>
      {insights.isPending ? <p className="text-sm text-muted-foreground">Loading insights...</p> : null}
      {insights.isError ? <p className="text-sm text-destructive">{insights.error instanceof Error && insights.error.message ? insights.error.message : 'Failed to load insights'}</p> : null}
      {d ? (
        <div className={cn('grid grid-cols-1 gap-3', !stacked && 'lg:grid-cols-3')}>
          <Card title="Stock snapshot">
            <dl className="grid grid-cols-2 gap-x-3 gap-y-2 text-sm">
              <div>
                <dt className="text-xs text-muted-foreground">SKUs</dt>
                <dd className="font-semibold tabular-nums">{number(d.snapshot.skuCount)}</dd>
              </div>
              <div>
                <dt className="text-xs text-muted-foreground">Units</dt>
                <dd className="font-semibold tabular-nums">{number(d.snapshot.totalUnits)}</dd>
              </div>
              <div>
                <dt className="text-xs text-muted-foreground">Stock value</dt>
                <dd className="font-semibold tabular-nums">{formatINR(rupeesToPaise(d.snapshot.stockValueRupees))}</dd>
              </div>
              <div>
                <dt className="text-xs text-muted-foreground">Alerts</dt>
                <dd className={cn('font-semibold', d.snapshot.lowStockCount > 0 ? 'text-rose-600 dark:text-rose-400' : 'text-emerald-600 dark:text-emerald-400')}>
                  {d.snapshot.lowStockCount > 0 ? `${d.snapshot.lowStockCount} low` : 'Stock OK'}
                </dd>
                {d.snapshot.noBarcodeCount > 0 ? <dd className="text-xs text-muted-foreground">{`${d.snapshot.noBarcodeCount} no barcode`}</dd> : null}
              </div>
            </dl>
          </Card>
          <Card title="Top sellers" subtitle={`${days}d`}>
            {d.topSellers.length === 0 ? (
              <p className="text-sm text-muted-foreground">No linked inventory sales in this period. Sell from stock at counter to track.</p>
            ) : (
              <ol className="space-y-1 text-sm">
                {d.topSellers.map((item, i) => (
                  <li key={item.itemId} className="flex items-baseline justify-between gap-2">
                    <span className="min-w-0 truncate" title={item.label}>{`${i + 1}. ${item.label}`}</span>
                    <span className="shrink-0 text-right tabular-nums text-muted-foreground">
                      {`${number(item.qtySold)} sold`}
                      {item.revenueRupees > 0 ? ` · ${formatINR(rupeesToPaise(item.revenueRupees))}` : ''}
                    </span>
                  </li>
                ))}
              </ol>
            )}
          </Card>
          <Card title="Slow movers" subtitle={`In stock · ${days}d`}>
            {d.bottomSellers.length === 0 ? (
              <p className="text-sm text-muted-foreground">No in-stock items to rank yet.</p>
            ) : (
              <>
                <ul className="space-y-1 text-sm">
                  {d.bottomSellers.map((item) => (
                    <li key={item.itemId} className="flex items-baseline justify-between gap-2">
                      <span className="min-w-0 truncate" title={item.label}>
                        {item.label}
                      </span>
                      <span className="shrink-0 tabular-nums text-muted-foreground">{`${number(item.stockQty)} in stock`}</span>
                    </li>
                  ))}
                </ul>
                <p className="mt-2 text-xs text-muted-foreground">Items with the fewest sales while still in stock — consider promos or less reordering.</p>
              </>
            )}
          </Card>
        </div>
      ) : null}
    </div>
  );
}
