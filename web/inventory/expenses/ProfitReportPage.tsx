'use client';

import { useState } from 'react';
import { Bar, BarChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { formatINR } from '@/foundation/format';
import { paiseToRupees } from '@/foundation/money';
import { ModuleGate } from '@/foundation/org';
import { useShopPath } from '@/foundation/shell';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, cn, Input, Label, PageContainer, PageHeader, ShopNavLink } from '@/foundation/ui';
import { profitReportRange, type ProfitPeriod } from './expenseRules';
import { useProfit, useShopToday } from './useExpenses';

const PERIODS: { value: ProfitPeriod; label: string }[] = [
  { value: 'today', label: 'Today' },
  { value: 'week', label: 'This week' },
  { value: 'month', label: 'This month' },
  { value: 'date', label: 'Date' },
  { value: 'range', label: 'Range' },
];

function Figure({ label, paise, testId }: { label: string; paise: string; testId: string }) {
  const negative = paise.trim().startsWith('-');
  return (
    <Card>
      <CardContent className="p-4">
        <p className="text-xs text-muted-foreground">{label}</p>
        <p className={cn('text-xl font-semibold tabular-nums', negative && 'text-destructive')} data-testid={testId}>{formatINR(paise)}</p>
      </CardContent>
    </Card>
  );
}

function ReportBody() {
  const { shopPath } = useShopPath();
  const today = useShopToday();
  const [period, setPeriod] = useState<ProfitPeriod>('month');
  const [date, setDate] = useState('');
  const [from, setFrom] = useState('');
  const [to, setTo] = useState('');
  const range = profitReportRange(period, today, { date, from, to });
  const report = useProfit(range);
  const data = report.data;
  const bars = (data?.expensesByCategory ?? []).map((row) => ({ name: row.name, rupees: paiseToRupees(row.totalPaise) }));
  return (
    <PageContainer>
      <PageHeader
        title="Profit & expense report"
        description="Gross profit = sales − cost of goods. Net = gross − expenses."
        actions={
          <div className="flex flex-wrap gap-3 text-sm">
            <ShopNavLink href={shopPath('/reports')} className="text-primary hover:underline">Back to reports</ShopNavLink>
            <ShopNavLink href={shopPath('/reports/analytics')} className="text-primary hover:underline">Interactive analytics</ShopNavLink>
          </div>
        }
      />
      <div className="mb-4 flex flex-wrap items-end gap-2">
        <div className="flex flex-wrap gap-1" role="group" aria-label="Period">
          {PERIODS.map((p) => (
            <Button key={p.value} size="sm" variant={period === p.value ? 'default' : 'outline'} aria-pressed={period === p.value} onClick={() => setPeriod(p.value)}>
              {p.label}
            </Button>
          ))}
        </div>
        {period === 'date' ? (
          <div className="space-y-1">
            <Label htmlFor="report-date">Day</Label>
            <Input id="report-date" type="date" value={date || today} onChange={(e) => setDate(e.target.value)} />
          </div>
        ) : null}
        {period === 'range' ? (
          <>
            <div className="space-y-1">
              <Label htmlFor="report-from">From</Label>
              <Input id="report-from" type="date" value={from || `${today.slice(0, 8)}01`} onChange={(e) => setFrom(e.target.value)} />
            </div>
            <div className="space-y-1">
              <Label htmlFor="report-to">To</Label>
              <Input id="report-to" type="date" value={to || today} onChange={(e) => setTo(e.target.value)} />
            </div>
          </>
        ) : null}
        <Button size="sm" variant="outline" onClick={() => void report.refetch()}>Refresh</Button>
      </div>
      {report.isPending ? (
        <p className="text-sm text-muted-foreground">Loading report...</p>
      ) : report.isError ? (
        <Card>
          <CardContent className="space-y-2 p-4">
            <p className="font-medium text-destructive">Could not load report</p>
            <p className="text-sm text-muted-foreground">{report.error instanceof Error && report.error.message ? report.error.message : 'Failed to load report'}</p>
            <Button size="sm" onClick={() => void report.refetch()}>Try again</Button>
          </CardContent>
        </Card>
      ) : data ? (
        <div className="space-y-4">
          <div className="grid grid-cols-2 gap-3 lg:grid-cols-5">
            <Figure label="Revenue" paise={data.revenuePaise} testId="report-revenue" />
            <Figure label="Cost of goods" paise={data.cogsPaise} testId="report-cogs" />
            <Figure label="Gross profit" paise={data.grossProfitPaise} testId="report-gross" />
            <Figure label="Business expenses" paise={data.expensePaise} testId="report-expenses" />
            <Figure label="Net profit" paise={data.netProfitPaise} testId="report-net" />
          </div>
          <Card>
            <CardHeader>
              <CardTitle className="text-base">Expenses by category</CardTitle>
              <CardDescription>Interactive bars — hover for exact amounts</CardDescription>
            </CardHeader>
            <CardContent>
              {bars.length === 0 ? (
                <p className="text-sm text-muted-foreground">No expenses in this period.</p>
              ) : (
                <div className="h-72 w-full">
                  <ResponsiveContainer width="100%" height="100%">
                    <BarChart data={bars} margin={{ top: 8, right: 8, left: 8, bottom: 8 }}>
                      <CartesianGrid strokeDasharray="3 3" vertical={false} />
                      <XAxis dataKey="name" tick={{ fontSize: 12 }} />
                      <YAxis tickFormatter={(value: number) => `₹${value.toLocaleString('en-IN')}`} width={80} tick={{ fontSize: 12 }} />
                      <Tooltip formatter={(value) => [formatINR(Math.round(Number(value) * 100)), 'Spent']} />
                      <Bar dataKey="rupees" fill="hsl(var(--primary))" radius={[4, 4, 0, 0]} />
                    </BarChart>
                  </ResponsiveContainer>
                </div>
              )}
            </CardContent>
          </Card>
        </div>
      ) : null}
    </PageContainer>
  );
}

export function ProfitReportPage() {
  return (
    <ModuleGate moduleKey="shop_expenses" title="Expenses">
      <ReportBody />
    </ModuleGate>
  );
}
