'use client';

import Link from 'next/link';
import { useState } from 'react';
import { useMutation, useQuery } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { Button, Input, Label } from '@/foundation/ui';
import { paiseToRupeeText, rupeesToPaise } from '@/foundation/money';
import { BooksEmpty, SectionCard, SimpleTable, errorText, money, useBooksFeedback } from './BooksShared';
import { periodKeyOf, reportPath, useBooksCan, useBooksLink, useBooksReport, useBooksWorkspace } from './booksContext';
import { runReportExport, saveCsv } from './booksFiles';
import { formatBooksDate } from './dayBook';
import { useImportShopBills } from './PostingQueueView';
import { useBooksRefresh } from './useBooksRefresh';
import { unpostedCounts } from './workQueues';

interface Ledger {
  code: string;
  name: string;
  debitPaise: string;
  creditPaise: string;
  isPartyLedger?: boolean;
}
interface Group {
  id: string;
  name: string;
  debitPaise: string;
  creditPaise: string;
  children?: Group[];
  ledgers?: Ledger[];
}
export interface TrialBalance {
  rows?: (Ledger & { type: string })[];
  groupTree?: Group[];
  balanced?: boolean;
  totalDebitPaise?: string;
  totalCreditPaise?: string;
}
interface AgeingItem {
  partyName: string;
  itemType: string;
  total: string;
}

function groupCsvRows(groups: readonly Group[], depth = 0): string[][] {
  const pad = '  '.repeat(depth);
  return groups.flatMap((g) => [
    [`${pad}${g.name}`, g.debitPaise, g.creditPaise],
    ...groupCsvRows(g.children ?? [], depth + 1),
    ...(g.ledgers ?? []).map((l) => [`${pad}  ${l.code} ${l.name}`, l.debitPaise, l.creditPaise]),
  ]);
}

function allGroupIds(groups: readonly Group[]): string[] {
  return groups.flatMap((g) => [g.id, ...allGroupIds(g.children ?? [])]);
}

function GroupRows({ groups, open, toggle, pick, depth = 0 }: {
  groups: readonly Group[];
  open: ReadonlySet<string>;
  toggle: (id: string) => void;
  pick: (code: string) => void;
  depth?: number;
}) {
  return (
    <>
      {groups.map((g) => (
        <GroupRow key={g.id} group={g} open={open} toggle={toggle} pick={pick} depth={depth} />
      ))}
    </>
  );
}

function GroupRow({ group, open, toggle, pick, depth }: {
  group: Group;
  open: ReadonlySet<string>;
  toggle: (id: string) => void;
  pick: (code: string) => void;
  depth: number;
}) {
  const isOpen = open.has(group.id);
  return (
    <>
      <tr className="cursor-pointer border-t font-medium hover:bg-muted/50" onClick={() => toggle(group.id)}>
        <td className="p-2" style={{ paddingLeft: `${0.5 + depth}rem` }}>{`${isOpen ? '▾ ' : '▸ '}${group.name}`}</td>
        <td className="p-2 text-right tabular-nums">{money(group.debitPaise)}</td>
        <td className="p-2 text-right tabular-nums">{money(group.creditPaise)}</td>
      </tr>
      {isOpen ? (
        <>
          <GroupRows groups={group.children ?? []} open={open} toggle={toggle} pick={pick} depth={depth + 1} />
          {(group.ledgers ?? []).map((l) => (
            <tr key={l.code} className="cursor-pointer border-t hover:bg-muted/50" onClick={() => pick(l.code)}>
              <td className="p-2 text-sm" style={{ paddingLeft: `${1.5 + depth}rem` }}>
                <span className="font-mono text-xs">{l.code}</span> {l.name}
                {l.isPartyLedger ? <span className="text-muted-foreground"> (party ledger)</span> : null}
              </td>
              <td className="p-2 text-right tabular-nums">{money(l.debitPaise)}</td>
              <td className="p-2 text-right tabular-nums">{money(l.creditPaise)}</td>
            </tr>
          ))}
        </>
      ) : null}
    </>
  );
}

function LedgerCard({ code, setCode }: { code: string; setCode: (code: string) => void }) {
  const { orgId, period } = useBooksWorkspace();
  const ledger = useQuery({
    queryKey: ['org', orgId, 'books', 'ledger', code, period],
    queryFn: ({ signal }) => apiFetch<{ lines?: { id: string; date: string; narration: string; balancePaise: string }[] }>(reportPath('ledger', period, { code }), { signal }),
    enabled: code.trim() !== '',
    retry: false,
  });
  const lines = ledger.data?.lines ?? [];
  return (
    <SectionCard title={`Ledger · ${code}`} actions={<Input aria-label="Ledger code" className="h-9 w-40" value={code} onChange={(e) => setCode(e.target.value.toUpperCase())} />}>
      {lines.length ? (
        <ul className="divide-y text-sm">
          {lines.slice(-20).map((l) => (
            <li key={l.id} className="flex justify-between gap-2 py-1.5">
              <span>{`${formatBooksDate(l.date)} · ${l.narration}`}</span>
              <span className="tabular-nums">{money(l.balancePaise)}</span>
            </li>
          ))}
        </ul>
      ) : (
        <p className="text-sm text-muted-foreground">Click an account on the trial balance.</p>
      )}
    </SectionCard>
  );
}

function QuickOpeningBalances() {
  const [cash, setCash] = useState('');
  const [bank, setBank] = useState('');
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const post = useMutation({
    mutationFn: (lines: { code: string; debitRupees: string; creditRupees: string }[]) =>
      apiFetch('/api/v1/books/journals', { method: 'POST', body: JSON.stringify({ narration: 'Opening balances', lines }) }),
    onSuccess: async () => {
      succeed('Opening balances posted');
      setCash('');
      setBank('');
      await refresh();
    },
    onError: () => fail('Could not post opening balances'),
  });
  const submit = () => {
    const amounts = [
      ['CASH', cash],
      ['BANK', bank],
    ] as const;
    if (amounts.some(([, v]) => v.trim() !== '' && !Number.isFinite(Number(v)))) return fail('Enter an opening cash or bank amount');
    // Negative balances are refused: an opening debit below zero is no cash in hand.
    if (amounts.some(([, v]) => rupeesToPaise(v) < 0n)) return fail('Opening balances cannot be negative');
    const sent = amounts
      .map(([code, v]) => ({ code, paise: rupeesToPaise(v) }))
      .filter((l) => l.paise > 0n);
    if (!sent.length) return fail('Enter an opening cash or bank amount');
    // Capital takes exactly what the lines sent add up to.
    const total = sent.reduce((sum, l) => sum + l.paise, 0n);
    post.mutate([
      ...sent.map((l) => ({ code: l.code, debitRupees: paiseToRupeeText(l.paise), creditRupees: '0' })),
      { code: 'CAPITAL', debitRupees: '0', creditRupees: paiseToRupeeText(total) },
    ]);
  };
  return (
    <SectionCard title="Opening balances">
      <div className="flex flex-wrap items-end gap-3">
        <div>
          <Label htmlFor="ob-cash">Cash ₹</Label>
          <Input id="ob-cash" type="number" min={0} step={0.01} className="w-36" value={cash} onChange={(e) => setCash(e.target.value)} />
        </div>
        <div>
          <Label htmlFor="ob-bank">Bank ₹</Label>
          <Input id="ob-bank" type="number" min={0} step={0.01} className="w-36" value={bank} onChange={(e) => setBank(e.target.value)} />
        </div>
        <Button size="sm" disabled={post.isPending} onClick={submit}>Post to capital</Button>
      </div>
    </SectionCard>
  );
}

export function TrialBalanceView() {
  const { orgId, status, period, customersHref, suppliersHref } = useBooksWorkspace();
  const link = useBooksLink();
  const canExport = useBooksCan('report.export');
  const canJournal = useBooksCan('accounts.journal');
  const { succeed, fail } = useBooksFeedback();
  const tb = useBooksReport<TrialBalance>('trial-balance');
  const ageingQuery = useQuery({
    queryKey: ['org', orgId, 'books', 'party-ageing'],
    queryFn: ({ signal }) => apiFetch<AgeingItem[]>('/api/v1/accounting/reports?report=party-ageing', { signal }),
    retry: false,
  });
  const importBills = useImportShopBills('trial-balance');
  const [view, setView] = useState<'group' | 'ledger'>('group');
  const [open, setOpen] = useState<Set<string>>(new Set());
  const [code, setCode] = useState('SALES');

  const exportAs = async (format: 'PDF' | 'XLSX', viewMode: 'group' | 'ledger') => {
    try {
      await runReportExport({
        exportType: viewMode === 'group' ? 'GROUP_SUMMARY' : 'TRIAL_BALANCE',
        format,
        parameters: { periodKey: periodKeyOf(period), viewMode },
      });
      succeed('Trial balance export downloaded.');
    } catch (error) {
      fail(errorText(error, 'Export failed'));
    }
  };

  const importButton = canJournal ? (
    <Button size="sm" disabled={importBills.isPending} onClick={() => importBills.mutate()}>
      {importBills.isPending ? 'Importing…' : 'Import shop bills to books'}
    </Button>
  ) : null;

  let body;
  if (tb.isPending) body = <p className="text-sm text-muted-foreground">Loading trial balance...</p>;
  else if (tb.isError)
    body = (
      <div className="space-y-2">
        <p className="text-sm text-red-700">Could not load trial balance.</p>
        {importButton}
      </div>
    );
  else if (!tb.data.rows?.length) {
    const waiting = unpostedCounts(status).total;
    body = (
      <BooksEmpty
        title="No balances in this period yet. Existing shop sales, purchases, and expenses can be posted to books without deleting any records."
        description={waiting > 0 ? `${waiting} shop bill(s) waiting to be added to the ledger.` : undefined}
        action={
          canJournal ? (
            <Button size="sm" disabled={importBills.isPending} onClick={() => importBills.mutate()}>
              {importBills.isPending ? 'Importing…' : 'Import from shop'}
            </Button>
          ) : (
            <p className="text-sm text-muted-foreground">Ask an owner to grant accounts.journal to import shop data.</p>
          )
        }
      />
    );
  } else {
    const data = tb.data;
    const rows = data.rows ?? [];
    const groups = data.groupTree ?? [];
    const footer = { name: 'Grand total', debit: money(data.totalDebitPaise), credit: money(data.totalCreditPaise) };
    body = (
      <div className="space-y-3">
        <div className="flex gap-1" role="tablist">
          {(['group', 'ledger'] as const).map((v) => (
            <Button key={v} size="sm" variant={view === v ? 'default' : 'outline'} role="tab" aria-selected={view === v} onClick={() => setView(v)}>
              {v === 'group' ? 'Group view' : 'Ledger view'}
            </Button>
          ))}
        </div>
        {view === 'group' ? (
          <>
            <div className="flex flex-wrap gap-2">
              <Button size="sm" variant="outline" onClick={() => setOpen(new Set(allGroupIds(groups)))}>Expand all</Button>
              <Button size="sm" variant="outline" onClick={() => setOpen(new Set())}>Collapse all</Button>
              <Button size="sm" variant="outline" onClick={() => saveCsv('trial-balance-groups.csv', [['Group / Ledger', 'Debit (paise)', 'Credit (paise)'], ...groupCsvRows(groups)])}>
                Export groups CSV
              </Button>
            </div>
            {groups.length ? (
              <div className="overflow-x-auto">
                <table className="w-full text-sm" data-testid="books-tb-groups">
                  <thead className="text-left text-xs text-muted-foreground">
                    <tr>
                      <th className="p-2">Account group</th>
                      <th className="p-2 text-right">Debit</th>
                      <th className="p-2 text-right">Credit</th>
                    </tr>
                  </thead>
                  <tbody>
                    <GroupRows
                      groups={groups}
                      open={open}
                      toggle={(id) => setOpen((s) => { const n = new Set(s); if (n.has(id)) n.delete(id); else n.add(id); return n; })}
                      pick={setCode}
                    />
                  </tbody>
                  <tfoot>
                    <tr className="border-t-2 font-semibold">
                      <td className="p-2">Grand total</td>
                      <td className="p-2 text-right tabular-nums">{footer.debit}</td>
                      <td className="p-2 text-right tabular-nums">{footer.credit}</td>
                    </tr>
                  </tfoot>
                </table>
              </div>
            ) : (
              <p className="text-sm text-muted-foreground">No group balances in this period.</p>
            )}
          </>
        ) : (
          <SimpleTable
            columns={[
              { key: 'name', header: 'Ledger account' },
              { key: 'type', header: 'Type' },
              { key: 'debit', header: 'Debit', align: 'right' },
              { key: 'credit', header: 'Credit', align: 'right' },
            ]}
            rows={rows.map((r) => ({
              key: r.code,
              cells: {
                name: (
                  <span>
                    <span className="font-mono text-xs">{r.code}</span> {r.name}
                    {r.isPartyLedger ? <span className="text-muted-foreground"> (party)</span> : null}
                  </span>
                ),
                type: r.type,
                debit: money(r.debitPaise),
                credit: money(r.creditPaise),
              },
            }))}
            empty="No balances in this period yet."
            onRowClick={setCode}
            footer={footer}
          />
        )}
      </div>
    );
  }

  const items = Array.isArray(ageingQuery.data) ? ageingQuery.data : [];
  const receivables = items.filter((i) => i.itemType === 'RECEIVABLE');
  const payables = items.filter((i) => i.itemType === 'PAYABLE');
  const title = tb.data && !tb.isError ? (tb.data.balanced ? 'Trial balance · balanced' : 'Trial balance · out of balance') : 'Trial balance';

  return (
    <div className="space-y-4">
      <div className="grid gap-4 xl:grid-cols-[2fr_1fr]">
        <SectionCard
          title={<span data-testid="books-tb-title">{title}</span>}
          actions={
            <>
              {canExport ? (
                <>
                  <Button size="sm" variant="outline" onClick={() => void exportAs('PDF', 'group')}>PDF (groups)</Button>
                  <Button size="sm" variant="outline" onClick={() => void exportAs('XLSX', 'group')}>Excel (groups)</Button>
                  <Button size="sm" variant="outline" onClick={() => void exportAs('PDF', 'ledger')}>PDF (ledgers)</Button>
                  <Button size="sm" variant="outline" onClick={() => void exportAs('XLSX', 'ledger')}>Excel (ledgers)</Button>
                </>
              ) : null}
              <Button
                size="sm"
                variant="outline"
                onClick={() =>
                  saveCsv('trial-balance-ledgers.csv', [
                    ['Code', 'Account', 'Type', 'Debit', 'Credit'],
                    ...(tb.data?.rows ?? []).map((r) => [r.code, r.name, r.type, r.debitPaise, r.creditPaise]),
                  ])
                }
              >
                CSV
              </Button>
            </>
          }
        >
          {body}
        </SectionCard>
        {receivables.length || payables.length ? (
          <div className="space-y-4">
            <SectionCard title="Sundry debtors (who owes you)" actions={<Link className="text-sm text-primary underline" href={customersHref}>Customers</Link>}>
              {receivables.length ? (
                <ul className="divide-y text-sm">
                  {receivables.map((i) => (
                    <li key={i.partyName} className="flex justify-between py-1.5"><span>{i.partyName}</span><span className="tabular-nums">{money(i.total)}</span></li>
                  ))}
                </ul>
              ) : (
                <p className="text-sm text-muted-foreground">No open receivables.</p>
              )}
            </SectionCard>
            <SectionCard title="Sundry creditors (who you owe)" actions={<Link className="text-sm text-primary underline" href={suppliersHref}>Suppliers</Link>}>
              {payables.length ? (
                <ul className="divide-y text-sm">
                  {payables.map((i) => (
                    <li key={i.partyName} className="flex justify-between py-1.5"><span>{i.partyName}</span><span className="tabular-nums">{money(i.total)}</span></li>
                  ))}
                </ul>
              ) : (
                <p className="text-sm text-muted-foreground">No open payables.</p>
              )}
            </SectionCard>
          </div>
        ) : null}
      </div>
      <LedgerCard code={code} setCode={setCode} />
      {canJournal ? <QuickOpeningBalances /> : null}
      <Link className="text-sm text-primary underline" href={link('setup', 'export-jobs')}>PDF / Excel: Settings → Export jobs</Link>
    </div>
  );
}
