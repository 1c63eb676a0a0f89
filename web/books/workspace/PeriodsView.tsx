'use client';

import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { Button, Input, Label, Textarea } from '@/foundation/ui';
import { SectionCard, SimpleTable, errorText, useBooksFeedback } from './BooksShared';
import { periodKeyOf, useBooksCan, useBooksRead, useBooksWorkspace } from './booksContext';
import { saveDayBookCsv } from './booksFiles';
import { parseTrialBalanceCsv } from './trialBalanceCsv';
import { useBooksRefresh } from './useBooksRefresh';
import { periodLockable } from './workQueues';
import { FiscalYearOpeningCard } from './YearEndViews';

interface Period {
  periodKey: string;
  fiscalYearLabel: string;
  status: string;
}

const amount = (v: number) => (v > 0 ? v.toFixed(2) : '—');

function OpeningImport() {
  const canManage = useBooksCan('accounts.manage_coa');
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const [text, setText] = useState('');
  const [rows, setRows] = useState<ReturnType<typeof parseTrialBalanceCsv>>([]);
  const [codes, setCodes] = useState<string[]>([]);
  const post = useMutation({
    mutationFn: (lines: { code: string; debitRupees: string; creditRupees: string }[]) =>
      apiFetch('/api/v1/books/journals', { method: 'POST', body: JSON.stringify({ narration: 'Opening balances import', lines }) }),
    onSuccess: async () => {
      succeed('Opening balances posted.');
      await refresh();
    },
    onError: () => fail('Could not post opening balances'),
  });
  const submit = () => {
    const lines = rows.flatMap((row, i) => {
      const code = (codes[i] ?? '').trim().toUpperCase();
      if (!code) return [];
      return [
        ...(row.debitRupees > 0 ? [{ code, debitRupees: row.debitRupees.toFixed(2), creditRupees: '0' }] : []),
        ...(row.creditRupees > 0 ? [{ code, debitRupees: '0', creditRupees: row.creditRupees.toFixed(2) }] : []),
      ];
    });
    if (lines.length < 2) return fail('Map at least two account codes before posting');
    post.mutate(lines);
  };
  return (
    <SectionCard
      title="Opening balance import"
      description="Upload a Tally trial balance CSV (account name, debit, credit). Map each row to a ledger code, then preview and post."
    >
      <div className="space-y-3">
        <Label htmlFor="tb-csv">Trial balance CSV</Label>
        <Textarea id="tb-csv" rows={4} placeholder={'Account name,Debit,Credit\nCash,50000,0\nCapital,0,50000'} value={text} onChange={(e) => setText(e.target.value)} />
        <Button size="sm" variant="outline" onClick={() => { const parsed = parseTrialBalanceCsv(text); setRows(parsed); setCodes(parsed.map(() => '')); }}>
          Preview rows
        </Button>
        <SimpleTable
          columns={[
            { key: 'name', header: 'Account' },
            { key: 'code', header: 'Ledger code' },
            { key: 'debit', header: 'Debit', align: 'right' },
            { key: 'credit', header: 'Credit', align: 'right' },
          ]}
          rows={rows.map((row, i) => ({
            key: `${i}`,
            cells: {
              name: row.name,
              code: (
                <Input
                  aria-label={`Ledger code for ${row.name}`}
                  className="h-8 w-32"
                  placeholder="e.g. CASH"
                  value={codes[i] ?? ''}
                  onChange={(e) => setCodes((all) => all.map((c, j) => (j === i ? e.target.value.toUpperCase() : c)))}
                />
              ),
              debit: amount(row.debitRupees),
              credit: amount(row.creditRupees),
            },
          }))}
          empty="No rows parsed."
        />
        {canManage ? (
          <Button size="sm" disabled={post.isPending} onClick={submit}>{post.isPending ? 'Posting…' : 'Post opening journal'}</Button>
        ) : null}
      </div>
    </SectionCard>
  );
}

function PeriodLocks() {
  const canLock = useBooksCan('accounts.period_lock');
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const periods = useBooksRead<Period[]>('periods', '/api/v1/accounting/periods', false);
  const lock = useMutation({
    mutationFn: ({ periodKey, lockKind }: { periodKey: string; lockKind: 'SOFT' | 'HARD' }) =>
      apiFetch('/api/v1/accounting/periods', { method: 'POST', body: JSON.stringify({ periodKey, lockKind }) }),
    onSuccess: async () => {
      succeed('Period lock updated.');
      await refresh();
    },
    onError: (error) => fail(errorText(error, 'Could not lock period')),
  });
  let body;
  if (periods.isPending) body = <p className="text-sm text-muted-foreground">Loading periods…</p>;
  else if (periods.isError) body = <p className="text-sm text-red-700">{periods.error.message}</p>;
  else
    body = (
      <SimpleTable
        columns={[
          { key: 'period', header: 'Period' },
          { key: 'fy', header: 'Fiscal year' },
          { key: 'status', header: 'Status' },
          { key: 'action', header: 'Action' },
        ]}
        rows={(periods.data ?? []).map((p) => ({
          key: p.periodKey,
          cells: {
            period: p.periodKey,
            fy: p.fiscalYearLabel,
            status: p.status,
            action: canLock ? (
              <div className="flex gap-2">
                <Button size="sm" variant="outline" disabled={!periodLockable(p.status) || lock.isPending} onClick={() => lock.mutate({ periodKey: p.periodKey, lockKind: 'SOFT' })}>
                  Soft lock
                </Button>
                <Button size="sm" variant="destructive" disabled={!periodLockable(p.status) || lock.isPending} onClick={() => lock.mutate({ periodKey: p.periodKey, lockKind: 'HARD' })}>
                  Hard lock
                </Button>
              </div>
            ) : (
              '—'
            ),
          },
        }))}
        empty="No periods initialized."
      />
    );
  return (
    <SectionCard title="Accounting periods" description="Soft and hard locks per month — year-end close hard-locks the fiscal year">
      {body}
    </SectionCard>
  );
}

function DayBookDownload() {
  const { period } = useBooksWorkspace();
  const canExport = useBooksCan('report.export');
  const { fail } = useBooksFeedback();
  const key = periodKeyOf(period);
  const download = async () => {
    try {
      await saveDayBookCsv(key);
    } catch (error) {
      fail(errorText(error, 'Export failed'));
    }
  };
  return (
    <SectionCard title="Day book CSV" description="Download this month's journal entries from your books">
      <p className="text-sm text-muted-foreground">Exports posted journals for this accounting period as a CSV for your CA.</p>
      {canExport && key ? (
        <Button className="mt-3" size="sm" variant="outline" onClick={() => void download()}>Download day book CSV</Button>
      ) : null}
    </SectionCard>
  );
}

/** Opening balances and the accounting periods (setup). */
export function PeriodsView() {
  return (
    <div className="space-y-4">
      <FiscalYearOpeningCard />
      <OpeningImport />
      <DayBookDownload />
      <PeriodLocks />
    </div>
  );
}
