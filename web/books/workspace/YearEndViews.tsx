'use client';

import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { Button, Input, Label } from '@/foundation/ui';
import { SectionCard, SimpleTable, StatusTiles, errorText, money, paiseBig, useBooksFeedback } from './BooksShared';
import { useBooksCan, useBooksRead } from './booksContext';
import { useBooksRefresh } from './useBooksRefresh';
import {
  YEAR_END_CONFIRM,
  openingAdjustment,
  openingCaption,
  type FiscalYearOpening,
  type YearEndPreview,
} from './yearEnd';

/** "Year-end close" of the reports section, for those who may lock periods. */
export function YearEndCloseCard() {
  const canLock = useBooksCan('accounts.period_lock');
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const preview = useBooksRead<YearEndPreview>('period-close', canLock ? '/api/v1/accounting/period-close' : null, false);
  const close = useMutation({
    mutationFn: (fiscalYearLabel: string) =>
      apiFetch('/api/v1/accounting/period-close', {
        method: 'POST',
        body: JSON.stringify({ action: 'close', fiscalYearLabel, postClosingJournal: true }),
      }),
    onSuccess: async () => {
      succeed('Fiscal year closed and periods hard-locked.');
      await refresh();
    },
    onError: () => fail('Year-end close failed'),
  });
  if (!canLock) return null;
  const p = preview.data;
  const run = () => {
    if (!p || close.isPending) return;
    if (!window.confirm(YEAR_END_CONFIRM)) return;
    close.mutate(p.fiscalYearLabel);
  };
  return (
    <SectionCard title="Year-end close">
      {preview.isPending ? (
        <p className="text-sm text-muted-foreground">Loading year-end preview...</p>
      ) : preview.isError ? (
        <p className="text-sm text-red-700">{errorText(preview.error, 'Could not load year-end preview')}</p>
      ) : p ? (
        <div className="space-y-3 text-sm">
          <div className="space-y-1">
            <div>{`Fiscal year: ${p.fiscalYearLabel}`}</div>
            <div>{`Net profit: ${money(p.netProfitPaise)}`}</div>
            <div>{`Open periods: ${p.openPeriodCount}`}</div>
          </div>
          <Button size="sm" variant="destructive" disabled={close.isPending} onClick={run}>
            {close.isPending ? 'Closing…' : 'Run year-end close'}
          </Button>
        </div>
      ) : null}
    </SectionCard>
  );
}

const rupeesOrDash = (paise: string) => (paiseBig(paise) === 0n ? '—' : money(paise));

/** "New fiscal year opening" of setup/periods: the balances carried forward, confirm or adjust. */
export function FiscalYearOpeningCard() {
  const canManage = useBooksCan('accounts.manage_coa');
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const opening = useBooksRead<FiscalYearOpening>('fiscal-year-opening', '/api/v1/books/fiscal-year-opening', false);
  const [code, setCode] = useState('INVENTORY');
  const [debit, setDebit] = useState('');
  const [credit, setCredit] = useState('');
  const confirm = useMutation({
    mutationFn: (fiscalYear: string) =>
      apiFetch('/api/v1/books/fiscal-year-opening', { method: 'POST', body: JSON.stringify({ action: 'confirm', fiscalYear }) }),
    onSuccess: async () => {
      succeed('Opening balances confirmed for this fiscal year.');
      await refresh();
    },
    onError: () => fail('Could not confirm opening balances'),
  });
  const adjust = useMutation({
    mutationFn: (body: { fiscalYear: string; lines: { code: string; debitRupees: string; creditRupees: string }[] }) =>
      apiFetch('/api/v1/books/fiscal-year-opening', { method: 'POST', body: JSON.stringify({ action: 'adjust', ...body }) }),
    onSuccess: async () => {
      succeed('Opening adjustment posted.');
      setDebit('');
      setCredit('');
      await refresh();
    },
    onError: () => fail('Could not post adjustment'),
  });
  const o = opening.data;
  const postAdjustment = () => {
    const checked = openingAdjustment(o, { code, debit, credit });
    if ('error' in checked) return fail(checked.error);
    adjust.mutate({ fiscalYear: checked.fiscalYear, lines: [checked.line] });
  };
  let body;
  if (opening.isPending) body = <p className="text-sm text-muted-foreground">Loading opening balances…</p>;
  else if (opening.isError) body = <p className="text-sm text-red-700">{errorText(opening.error, 'Could not load opening balances')}</p>;
  else if (o)
    body = (
      <div className="space-y-3">
        <StatusTiles
          tiles={[
            { label: 'Cash in hand', value: money(o.highlights.cashPaise) },
            { label: 'Bank', value: money(o.highlights.bankPaise) },
            { label: 'Opening stock', value: money(o.highlights.inventoryPaise) },
            { label: 'Capital', value: money(o.highlights.capitalPaise) },
          ]}
        />
        <p className="text-sm text-muted-foreground">{openingCaption(o)}</p>
        <SimpleTable
          columns={[
            { key: 'code', header: 'Account' },
            { key: 'name', header: 'Name' },
            { key: 'debit', header: 'Debit', align: 'right' },
            { key: 'credit', header: 'Credit', align: 'right' },
          ]}
          rows={o.lines.slice(0, 20).map((l) => ({
            key: l.code,
            cells: { code: l.code, name: l.name, debit: rupeesOrDash(l.debitPaise), credit: rupeesOrDash(l.creditPaise) },
          }))}
          empty="No balance sheet balances yet."
        />
      </div>
    );
  return (
    <SectionCard
      title="New fiscal year opening"
      description="Balances carry forward automatically from last year. Review cash, bank, and stock — confirm or post a small adjustment."
    >
      {body}
      {canManage ? (
        <div className="mt-4 space-y-3 border-t pt-4">
          <Button size="sm" disabled={!o || o.confirmed || confirm.isPending} onClick={() => o && confirm.mutate(o.targetFiscalYear)}>
            {o?.confirmed ? 'Confirmed' : 'Looks correct — confirm opening'}
          </Button>
          <div className="text-sm font-medium">Need a change? Post one adjustment line</div>
          <div className="flex flex-wrap items-end gap-3">
            <div className="space-y-1">
              <Label htmlFor="opening-adjust-code">Ledger code</Label>
              <Input id="opening-adjust-code" className="h-9 w-40" value={code} onChange={(e) => setCode(e.target.value.toUpperCase())} />
            </div>
            <div className="space-y-1">
              <Label htmlFor="opening-adjust-debit">Debit ₹</Label>
              <Input id="opening-adjust-debit" className="h-9 w-32" inputMode="decimal" value={debit} onChange={(e) => setDebit(e.target.value)} />
            </div>
            <div className="space-y-1">
              <Label htmlFor="opening-adjust-credit">Credit ₹</Label>
              <Input id="opening-adjust-credit" className="h-9 w-32" inputMode="decimal" value={credit} onChange={(e) => setCredit(e.target.value)} />
            </div>
            <Button size="sm" variant="outline" disabled={adjust.isPending} onClick={postAdjustment}>Post adjustment</Button>
          </div>
        </div>
      ) : null}
    </SectionCard>
  );
}
