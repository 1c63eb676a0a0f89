'use client';

import { useQuery } from '@tanstack/react-query';
import { ArrowLeft, Printer, Search } from 'lucide-react';
import { useMemo, useState } from 'react';
import { Bar, BarChart, CartesianGrid, Cell, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { apiFetch, queryKeys } from '@/foundation/api';
import { isModuleEnabled, moduleLabel, useActiveOrgModules } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import { Button, cn, Input, PageContainer, ShopNavLink } from '@/foundation/ui';
import { readInventoryItems } from '../records/inventoryItem';
import {
  moduleOffText,
  STOCK_REPORT_COLUMNS,
  STOCK_REPORT_TEXTS as T,
  stockReportFooterText,
  stockReportItems,
  stockReportRow,
  stockReportSummary,
  stockUnitsText,
} from './stockReport';

const HEALTHY_COLOUR = 'hsl(var(--success))';
const LOW_COLOUR = 'hsl(var(--destructive))';

function Kpi({ label, value, negative = false }: { label: string; value: string; negative?: boolean }) {
  return (
    <div className="rounded-xl border bg-card p-4 print:border-black">
      <p className="text-xs text-muted-foreground">{label}</p>
      <p className={cn('mt-1 text-2xl font-semibold tabular-nums', negative && 'text-destructive')} data-testid={`kpi-${label}`}>
        {value}
      </p>
    </div>
  );
}

function HealthChart({ healthy, low }: { healthy: number; low: number }) {
  const rows = [
    { name: T.healthy, value: healthy, colour: HEALTHY_COLOUR },
    { name: T.lowStock, value: low, colour: LOW_COLOUR },
  ];
  return (
    <section className="rounded-xl border bg-card p-4 print:hidden" aria-label={T.health}>
      <div className="mb-2 flex items-baseline justify-between gap-2">
        <h2 className="text-sm font-semibold">{T.health}</h2>
        <span className="text-xs text-muted-foreground">{T.healthNote}</span>
      </div>
      <div className="h-48" role="img" aria-label={`${T.healthy} ${healthy}, ${T.lowStock} ${low}`}>
        <ResponsiveContainer width="100%" height="100%">
          <BarChart data={rows} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
            <CartesianGrid strokeDasharray="3 3" stroke="hsl(var(--border))" vertical={false} />
            <XAxis dataKey="name" tick={{ fontSize: 12, fill: 'currentColor' }} />
            <YAxis allowDecimals={false} tick={{ fontSize: 12, fill: 'currentColor' }} width={40} />
            <Tooltip formatter={(value) => [String(value), T.skus]} />
            <Bar dataKey="value" name={T.skus} radius={[4, 4, 0, 0]} isAnimationActive={false}>
              {rows.map((row) => (
                <Cell key={row.name} fill={row.colour} />
              ))}
            </Bar>
          </BarChart>
        </ResponsiveContainer>
      </div>
    </section>
  );
}

function ModuleOff({ label }: { label: string }) {
  const { shopPath } = useShopPath();
  return (
    <section className="mx-auto mt-16 max-w-lg rounded-lg border bg-card p-8 text-center shadow-sm" data-testid="module-off">
      <p className="text-sm text-muted-foreground">{moduleOffText(label)}</p>
      <ShopNavLink href={shopPath('inventory')} className="mt-6 inline-flex items-center rounded-md bg-primary px-4 py-2 text-sm font-medium text-primary-foreground">
        {T.backToInventory}
      </ShopNavLink>
    </section>
  );
}

function Report({ orgId, sectors }: { orgId: string; sectors: readonly string[] }) {
  const { shopPath } = useShopPath();
  const [search, setSearch] = useState('');
  const inventory = useQuery({
    queryKey: [...queryKeys.modules.shop.all(orgId), 'inventory', 'report'],
    queryFn: async () => readInventoryItems(await apiFetch('/api/v1/shop/inventory')),
    enabled: orgId !== '',
  });
  const items = useMemo(() => stockReportItems(inventory.data ?? [], search), [inventory.data, search]);
  const summary = stockReportSummary(items);
  const rows = useMemo(() => items.map((item) => stockReportRow(item, sectors)), [items, sectors]);
  // Taken when the page draws, so a print shows when it was made.
  const printedAt = new Date().toLocaleString('en-IN', { dateStyle: 'medium', timeStyle: 'short' });

  return (
    <PageContainer width="wide" className="print:max-w-none print:bg-white print:text-black">
      <div className="mb-4 print:hidden">
        <ShopNavLink href={shopPath('inventory')} className="inline-flex items-center gap-1 text-sm text-muted-foreground hover:text-foreground">
          <ArrowLeft className="h-4 w-4" aria-hidden />
          {T.back}
        </ShopNavLink>
      </div>
      <div className="mb-6 flex flex-col gap-3 sm:flex-row sm:items-start sm:justify-between print:hidden">
        <div className="min-w-0">
          <h1 className="text-2xl font-semibold tracking-tight">{T.title}</h1>
          <p className="mt-1 text-sm text-muted-foreground">{T.description}</p>
        </div>
        <Button variant="outline" onClick={() => window.print()}>
          <Printer className="mr-1 h-4 w-4" aria-hidden />
          {T.print}
        </Button>
      </div>
      <div className="mb-4 hidden print:block" data-testid="stock-report-print-heading">
        <h1 className="text-xl font-semibold">{T.title}</h1>
        <p className="text-sm">{`Printed ${printedAt}`}</p>
      </div>
      {inventory.isPending ? <p className="text-sm text-muted-foreground">{T.loading}</p> : null}
      {inventory.isError ? (
        <p role="alert" className="text-sm text-destructive">
          {inventory.error instanceof Error && inventory.error.message ? inventory.error.message : T.failed}
        </p>
      ) : null}
      {inventory.data ? (
        <div className="space-y-4">
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
            <Kpi label={T.skus} value={stockUnitsText(summary.skus)} />
            <Kpi label={T.totalUnits} value={stockUnitsText(summary.totalUnits)} />
            <Kpi label={T.lowStock} value={stockUnitsText(summary.low)} negative={summary.low > 0} />
          </div>
          <HealthChart healthy={summary.healthy} low={summary.low} />
          <div className="relative max-w-md print:hidden">
            <Search className="pointer-events-none absolute left-2 top-2.5 h-4 w-4 text-muted-foreground" aria-hidden />
            <Input className="pl-8" placeholder={T.search} aria-label={T.search} value={search} onChange={(e) => setSearch(e.target.value)} />
          </div>
          <div className="overflow-x-auto rounded-lg border print:overflow-visible print:border-black">
            <table className="w-full text-sm">
              <thead className="bg-muted/50 text-left print:bg-white">
                <tr>
                  {STOCK_REPORT_COLUMNS.map((column) => (
                    <th key={column} className={cn('p-2 font-medium', ['Qty', 'Reorder', 'Price'].includes(column) && 'text-right')}>
                      {column}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {rows.map((row) => (
                  <tr key={row.id} className="border-t align-top" data-testid="stock-report-row">
                    <td className="p-2">
                      <div className="font-medium">{row.product}</div>
                      {row.sizeLine ? <div className="text-xs text-muted-foreground">{row.sizeLine}</div> : null}
                    </td>
                    <td className="p-2">{row.category}</td>
                    <td className="p-2 font-mono text-xs">{row.barcode}</td>
                    <td className="whitespace-nowrap p-2 text-right tabular-nums">
                      {row.qty}
                      {row.low ? <span className="ml-2 rounded bg-destructive/10 px-1.5 py-0.5 text-xs font-semibold text-destructive">{T.low}</span> : null}
                    </td>
                    <td className="p-2 text-right tabular-nums">{row.reorder}</td>
                    <td className="whitespace-nowrap p-2 text-right tabular-nums">{row.price}</td>
                    <td className="whitespace-nowrap p-2">{row.expiry}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          <p className="text-xs text-muted-foreground">{stockReportFooterText(rows.length)}</p>
        </div>
      ) : null}
    </PageContainer>
  );
}

/** The stock on hand with its low-stock count, a health chart and a table that prints on A4. */
export function StockReportPage() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const sector = useAuthStore((s) => s.activeShopSector);
  const { businessType, enabledModules } = useActiveOrgModules();
  const sectors = useMemo(() => [sector ?? 'GENERAL'], [sector]);
  if (!isModuleEnabled(enabledModules, 'shop_inventory')) return <ModuleOff label={moduleLabel('shop_inventory', businessType, sectors)} />;
  return <Report orgId={orgId} sectors={sectors} />;
}
