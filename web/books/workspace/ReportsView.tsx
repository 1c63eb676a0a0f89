'use client';

import Link from 'next/link';
import { Button } from '@/foundation/ui';
import { SectionCard, SimpleTable, errorText, money, useBooksFeedback } from './BooksShared';
import { periodKeyOf, useBooksCan, useBooksLink, useBooksRead, useBooksWorkspace } from './booksContext';
import { saveDayBookCsv } from './booksFiles';
import type { DayBookEntry } from './dayBook';
import { DayBookList } from './JournalsView';
import { YearEndCloseCard } from './YearEndViews';

interface Comparative {
  current?: { netProfitPaise?: string };
  prior?: { netProfitPaise?: string };
  variancePaise?: string;
  variancePercent?: number;
}
interface CashFlow {
  inflowPaise?: string;
  outflowPaise?: string;
  netPaise?: string;
}
interface Ageing {
  partyName: string;
  itemType: string;
  current: string;
  d30: string;
  total: string;
}

const QUICK = [
  ['This month profit', 'Sales minus costs', 'accounts', 'financials'],
  ['Accounts check', 'Trial balance — debits equal credits', 'accounts', 'trial-balance'],
  ['Party ageing', 'Who owes you / who you owe', 'accounts', 'parties'],
  ['Bank match', 'Does bank match books?', 'accounts', 'bank'],
  ['GST registers', "This month's tax in and out", 'gst', 'registers'],
] as const;

export function ReportsView() {
  const { period } = useBooksWorkspace();
  const link = useBooksLink();
  const canExport = useBooksCan('report.export');
  const { fail } = useBooksFeedback();
  const q = (report: string) => (period ? `/api/v1/accounting/reports?report=${report}&gstPeriod=${period}` : null);
  const comparative = useBooksRead<Comparative>('comparative-pnl', q('comparative-pnl'));
  const cash = useBooksRead<CashFlow>('cash-flow', q('cash-flow'));
  const ageing = useBooksRead<Ageing[]>('party-ageing', '/api/v1/accounting/reports?report=party-ageing', false);
  const dayBook = useBooksRead<DayBookEntry[]>('day-book', q('day-book'));
  const key = periodKeyOf(period);
  const downloadDayBook = async () => {
    try {
      await saveDayBookCsv(key);
    } catch (error) {
      fail(errorText(error, 'Export failed'));
    }
  };
  const c = comparative.data;
  return (
    <div className="space-y-4">
      <SectionCard title="Quick reports" description="Five reports most shop owners need">
        <div className="grid gap-2 sm:grid-cols-2 lg:grid-cols-5">
          {QUICK.map(([title, hint, area, section]) => (
            <Link key={title} href={link(area, section)} className="rounded-md border p-3 text-sm hover:bg-muted/50">
              <div className="font-medium">{title}</div>
              <div className="text-muted-foreground">{hint}</div>
            </Link>
          ))}
        </div>
        <p className="mt-3 text-sm text-muted-foreground">Full reports below ↓</p>
      </SectionCard>
      <div className="grid gap-4 lg:grid-cols-2">
        <SectionCard title="Comparative P&L">
          {comparative.isPending && comparative.fetchStatus !== 'idle' ? (
            <p className="text-sm text-muted-foreground">Loading comparative P&amp;L...</p>
          ) : c ? (
            <div className="space-y-1 text-sm">
              <div>{`Current net: ${money(c.current?.netProfitPaise)}`}</div>
              <div>{`Prior period net: ${money(c.prior?.netProfitPaise)}`}</div>
              <div>{`Variance: ${money(c.variancePaise)}${typeof c.variancePercent === 'number' ? ` (${c.variancePercent}%)` : ''}`}</div>
            </div>
          ) : null}
        </SectionCard>
        <SectionCard title="Cash flow (cash + bank)">
          {cash.isPending && cash.fetchStatus !== 'idle' ? (
            <p className="text-sm text-muted-foreground">Loading cash flow...</p>
          ) : cash.data ? (
            <div className="space-y-1 text-sm">
              <div>{`Inflow: ${money(cash.data.inflowPaise)}`}</div>
              <div>{`Outflow: ${money(cash.data.outflowPaise)}`}</div>
              <div>{`Net: ${money(cash.data.netPaise)}`}</div>
            </div>
          ) : null}
        </SectionCard>
      </div>
      <SectionCard title="Party ageing (open items)">
        <SimpleTable
          columns={[
            { key: 'party', header: 'Party' },
            { key: 'type', header: 'Type' },
            { key: 'current', header: '0–30d', align: 'right' },
            { key: 'd30', header: '31–60d', align: 'right' },
            { key: 'total', header: 'Total', align: 'right' },
          ]}
          rows={(Array.isArray(ageing.data) ? ageing.data : []).map((a) => ({
            key: `${a.itemType}-${a.partyName}`,
            cells: { party: a.partyName, type: a.itemType, current: money(a.current), d30: money(a.d30), total: money(a.total) },
          }))}
          empty="No open receivable/payable items."
        />
      </SectionCard>
      <SectionCard
        title="Day book"
        actions={canExport && key ? <Button size="sm" variant="outline" onClick={() => void downloadDayBook()}>Download CSV</Button> : null}
      >
        <DayBookList entries={Array.isArray(dayBook.data) ? dayBook.data : []} empty="No vouchers in this period." />
      </SectionCard>
      <YearEndCloseCard />
    </div>
  );
}
