'use client';

import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { Button, Input, Label, Textarea, cn } from '@/foundation/ui';
import { BooksEmpty, NoticeBox, SectionCard, errorText, money, paiseBig, useBooksFeedback } from '../workspace/BooksShared';
import { periodKeyOf, useBooksCan, useBooksRead, useBooksWorkspace } from '../workspace/booksContext';
import { formatBooksDate } from '../workspace/dayBook';
import { useBooksRefresh } from '../workspace/useBooksRefresh';

interface BankAccount {
  id: string;
  name: string;
}

interface StatementLine {
  id: string;
  txnDate: string;
  narration: string;
  amountPaise: string;
}

interface AccountLines {
  unmatched: StatementLine[];
  journalCandidates: { id: string; debitPaise: string; creditPaise: string; entry?: { narration?: string }; account?: { code?: string } }[];
}

interface Candidate {
  id: string;
  amountPaise: string;
  narration: string;
  accountCode: string;
}

interface SessionView {
  session: { id: string; periodKey: string; status: string };
  tieOut: {
    statementClosingBalancePaise: string | null;
    booksClosingBalancePaise: string;
    unmatchedStatementPaise: string;
    unmatchedJournalPaise: string;
    differencePaise: string | null;
    reconciled: boolean;
  };
  unmatchedStatementLines: StatementLine[];
  journalCandidates: Candidate[];
  splitSuggestions: { statementLineId: string; suggestions: { journalLineId: string; amountPaise: string }[][] }[];
}

/** The candidates of a session, else the account's BANK lines with the debit, else the credit, as the amount. */
export function bankCandidates(session: SessionView | undefined, account: AccountLines | undefined): Candidate[] {
  if (session) return session.journalCandidates;
  return (account?.journalCandidates ?? []).map((c) => ({
    id: c.id,
    amountPaise: paiseBig(c.debitPaise) !== 0n ? c.debitPaise : c.creditPaise,
    narration: c.entry?.narration ?? '',
    accountCode: c.account?.code ?? '',
  }));
}

function useBankAction<T>(success: (answer: T) => string, failure: string) {
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  return useMutation({
    mutationFn: ({ path, method = 'POST', body = {} }: { path: string; method?: string; body?: unknown }) =>
      apiFetch<T>(path, { method, body: JSON.stringify(body) }),
    onSuccess: async (answer) => {
      const text = success(answer);
      if (text) succeed(text);
      await refresh();
    },
    onError: (error) => fail(errorText(error, failure)),
  });
}

function SessionCard({ view, canReconcile }: { view: SessionView; canReconcile: boolean }) {
  const path = `/api/v1/reconciliation/bank-sessions/${encodeURIComponent(view.session.id)}`;
  const autoMatch = useBankAction<{ matched: number }>((a) => `Session auto-match: ${a.matched} lines`, 'Session auto-match failed');
  const close = useBankAction(() => 'Bank reconciliation session closed.', 'Could not close session');
  const t = view.tieOut;
  const open = view.session.status === 'OPEN';
  return (
    <SectionCard title={`Reconciliation session · ${view.session.periodKey}`}>
      <dl className="grid gap-1 text-sm sm:grid-cols-2" data-testid="bank-tie-out">
        <div>Statement balance: <span className="tabular-nums">{t.statementClosingBalancePaise === null ? '—' : money(t.statementClosingBalancePaise)}</span></div>
        <div>Books balance: <span className="tabular-nums">{money(t.booksClosingBalancePaise)}</span></div>
        <div>Unmatched statement: <span className="tabular-nums">{money(t.unmatchedStatementPaise)}</span></div>
        <div>Unmatched journals: <span className="tabular-nums">{money(t.unmatchedJournalPaise)}</span></div>
      </dl>
      <div className="mt-3">
        {t.reconciled ? (
          <NoticeBox tone="success">Fully reconciled for this period.</NoticeBox>
        ) : (
          <NoticeBox tone="warning">{`Difference: ${money(t.differencePaise ?? '0')}`}</NoticeBox>
        )}
      </div>
      {canReconcile ? (
        <div className="mt-3 flex flex-wrap items-center gap-2">
          <Button size="sm" variant="outline" disabled={!open || autoMatch.isPending} onClick={() => autoMatch.mutate({ path, body: { action: 'auto-match' } })}>
            Auto-match session
          </Button>
          {open ? (
            <Button
              size="sm"
              variant="outline"
              disabled={close.isPending}
              onClick={() => {
                if (window.confirm('Close this reconciliation session?')) close.mutate({ path, body: { action: 'close' } });
              }}
            >
              Close session
            </Button>
          ) : (
            <span className="text-sm text-muted-foreground">Session closed</span>
          )}
        </div>
      ) : null}
    </SectionCard>
  );
}

function AccountWork({ account, periodKey }: { account: BankAccount; periodKey: string }) {
  const canJournal = useBooksCan('accounts.journal');
  const canReconcile = useBooksCan('accounts.reconciliation');
  const [csv, setCsv] = useState('');
  const id = encodeURIComponent(account.id);
  const lines = useBooksRead<AccountLines>(`bank-lines-${account.id}`, `/api/v1/books/bank-accounts/${id}`, false);
  const found = useBooksRead<{ id: string }[]>(
    `bank-session-${account.id}`,
    periodKey ? `/api/v1/reconciliation/bank-sessions?bankAccountId=${id}&periodKey=${periodKey}` : null,
  );
  const sessionId = Array.isArray(found.data) ? found.data[0]?.id : undefined;
  const session = useBooksRead<SessionView>(
    `bank-session-view-${sessionId ?? ''}`,
    sessionId ? `/api/v1/reconciliation/bank-sessions/${encodeURIComponent(sessionId)}` : null,
  );
  const importCsv = useBankAction<{ imported: number }>((a) => `Imported ${a.imported} statement lines`, 'Could not import CSV');
  const autoMatch = useBankAction<{ matched: number }>((a) => `Matched ${a.matched} lines`, 'Could not auto-match');
  const match = useBankAction(() => 'Statement line updated', 'Could not match line');
  const split = useBankAction(() => 'Split match applied.', 'Split match failed');
  const statement = session.data?.unmatchedStatementLines ?? lines.data?.unmatched ?? [];
  const candidates = bankCandidates(session.data, lines.data);
  const splits = new Map((session.data?.splitSuggestions ?? []).map((s) => [s.statementLineId, s.suggestions]));
  return (
    <div className="space-y-4">
      {session.data ? <SessionCard view={session.data} canReconcile={canReconcile} /> : null}
      <SectionCard title="Statement import">
        <Label htmlFor="bank-csv">Statement CSV</Label>
        <Textarea id="bank-csv" rows={5} placeholder="Date, Narration, Amount, Balance" value={csv} onChange={(e) => setCsv(e.target.value)} />
        {canJournal ? (
          <div className="mt-2 flex flex-wrap gap-2">
            <Button
              size="sm"
              disabled={csv.length < 10 || importCsv.isPending}
              onClick={() => importCsv.mutate({ path: `/api/v1/books/bank-accounts/${id}`, body: { csv } }, { onSuccess: () => setCsv('') })}
            >
              Import CSV
            </Button>
            <Button
              size="sm"
              variant="outline"
              disabled={!periodKey || autoMatch.isPending}
              onClick={() => autoMatch.mutate({ path: `/api/v1/books/bank-accounts/${id}?action=auto-match&periodKey=${periodKey}` })}
            >
              Auto-match
            </Button>
          </div>
        ) : null}
      </SectionCard>
      <div className="grid gap-4 lg:grid-cols-2">
        <SectionCard title="Statement lines">
          {statement.length === 0 ? (
            <p className="text-sm text-muted-foreground">No unmatched statement lines.</p>
          ) : (
            <ul className="divide-y text-sm" data-testid="bank-statement-lines">
              {statement.map((line) => {
                const suggestions = splits.get(line.id);
                return (
                  <li key={line.id} className="space-y-1 py-2">
                    <div className="flex flex-wrap justify-between gap-2">
                      <span>{`${formatBooksDate(line.txnDate)} · ${line.narration}`}</span>
                      <span className="tabular-nums">{money(line.amountPaise)}</span>
                    </div>
                    <div className="flex flex-wrap gap-2">
                      {canJournal ? (
                        <select
                          aria-label={`Match ${line.narration}`}
                          className="h-8 min-w-0 flex-1 rounded-md border bg-background px-2 text-sm"
                          value=""
                          onChange={(e) =>
                            match.mutate({ path: `/api/v1/books/bank-lines/${encodeURIComponent(line.id)}`, method: 'PATCH', body: { journalLineId: e.target.value || null } })
                          }
                        >
                          <option value="">Match to journal…</option>
                          {candidates.map((c) => (
                            <option key={c.id} value={c.id}>{`${c.accountCode} ${money(c.amountPaise)} · ${c.narration}`}</option>
                          ))}
                        </select>
                      ) : null}
                      {canReconcile && suggestions?.[0] && sessionId ? (
                        <Button
                          size="sm"
                          variant="outline"
                          disabled={split.isPending}
                          onClick={() =>
                            split.mutate({
                              path: `/api/v1/reconciliation/bank-sessions/${encodeURIComponent(sessionId)}`,
                              body: { action: 'allocate', statementLineId: line.id, allocations: suggestions[0] },
                            })
                          }
                        >
                          {`Apply split (${suggestions[0].length} lines)`}
                        </Button>
                      ) : null}
                    </div>
                  </li>
                );
              })}
            </ul>
          )}
        </SectionCard>
        <SectionCard title="Books candidates">
          {candidates.length === 0 ? (
            <p className="text-sm text-muted-foreground">No unmatched bank entries in the books.</p>
          ) : (
            <ul className="divide-y text-sm" data-testid="bank-candidates">
              {candidates.slice(0, 12).map((c) => (
                <li key={c.id} className="flex flex-wrap justify-between gap-2 py-2">
                  <span>{`${c.accountCode} · ${c.narration}`}</span>
                  <span className="tabular-nums">{money(c.amountPaise)}</span>
                </li>
              ))}
            </ul>
          )}
        </SectionCard>
      </div>
    </div>
  );
}

/** Bank accounts, their statements and the month's reconciliation against the BANK ledger. */
export function BankView() {
  const { period } = useBooksWorkspace();
  const canJournal = useBooksCan('accounts.journal');
  const accounts = useBooksRead<BankAccount[]>('bank-accounts', '/api/v1/books/bank-accounts', false);
  const [chosen, setChosen] = useState<string | null>(null);
  const [name, setName] = useState('');
  const add = useBankAction<BankAccount>(() => '', 'Could not add bank account');
  const list = Array.isArray(accounts.data) ? accounts.data : [];
  const selected = list.find((a) => a.id === chosen) ?? list[0] ?? null;
  return (
    <div className="space-y-4">
      <SectionCard title="Bank accounts">
        {accounts.isPending ? <p className="text-sm text-muted-foreground">Loading…</p> : null}
        <div className="flex flex-wrap gap-2">
          {list.map((a) => (
            <Button key={a.id} size="sm" variant={selected?.id === a.id ? 'default' : 'outline'} aria-pressed={selected?.id === a.id} onClick={() => setChosen(a.id)}>
              {a.name}
            </Button>
          ))}
        </div>
        {canJournal ? (
          <div className={cn('flex flex-wrap items-end gap-2', list.length ? 'mt-3' : '')}>
            <div>
              <Label htmlFor="bank-name">Account name</Label>
              <Input id="bank-name" value={name} placeholder="e.g. HDFC current" onChange={(e) => setName(e.target.value)} />
            </div>
            <Button
              size="sm"
              disabled={!name.trim() || add.isPending}
              onClick={() =>
                add.mutate(
                  { path: '/api/v1/books/bank-accounts', body: { name: name.trim() } },
                  {
                    onSuccess: (made) => {
                      setChosen(made.id);
                      setName('');
                    },
                  },
                )
              }
            >
              Add account
            </Button>
          </div>
        ) : null}
      </SectionCard>
      {selected ? (
        <AccountWork key={selected.id} account={selected} periodKey={periodKeyOf(period)} />
      ) : accounts.isPending ? null : (
        <BooksEmpty title="Add a bank account to import statements." />
      )}
    </div>
  );
}
