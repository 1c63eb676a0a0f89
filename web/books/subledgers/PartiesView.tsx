'use client';

import Link from 'next/link';
import { useState } from 'react';
import { useMutation, useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { paiseToWire, parseDecimalText, rupeesToPaise } from '@/foundation/money';
import { Button, Input, Label, cn } from '@/foundation/ui';
import { AccountLedgerBook } from '../ledger';
import { BooksEmpty, SectionCard, SimpleTable, errorText, money, useBooksFeedback } from '../workspace/BooksShared';
import { useBooksCan, useBooksWorkspace } from '../workspace/booksContext';
import { formatBooksDate } from '../workspace/dayBook';
import { useBooksRefresh } from '../workspace/useBooksRefresh';
import { isRegisteredParty, partyKindLabel, type PartyRole } from './parties';

export interface PartySummary {
  partyId: string;
  displayName: string;
  gstin?: string | null;
  balancePaise: string;
  overdueDays?: number;
  openItemCount?: number;
}

interface PartyLedger {
  party: { displayName: string; role: PartyRole; gstin?: string | null };
  accountCode: string;
  balancePaise: string;
  openingBalancePaise?: string;
  openItems: { id: string; documentDate: string; dueDate?: string; amountPaise: string; balancePaise: string; status: string }[];
  lines: {
    id: string;
    date: string;
    narration?: string | null;
    sourceType?: string | null;
    voucherType?: string | null;
    voucherNumber?: string | null;
    debitPaise: string;
    creditPaise: string;
    balancePaise: string;
  }[];
}

type Filter = 'ALL' | 'REGISTERED' | 'UNREGISTERED';

const FILTERS: readonly { value: Filter; label: string }[] = [
  { value: 'ALL', label: 'All' },
  { value: 'REGISTERED', label: 'Registered' },
  { value: 'UNREGISTERED', label: 'Non-registered' },
];

function usePartyRead<T>(name: string, path: string | null) {
  const { orgId } = useBooksWorkspace();
  return useQuery({
    queryKey: [...queryKeys.modules.books.all(orgId), 'parties', name],
    queryFn: ({ signal }) => apiFetch<T>(path as string, { signal }),
    enabled: orgId !== '' && path !== null,
    retry: false,
  });
}

function emptyTitle(role: PartyRole, filter: Filter): string {
  if (filter === 'REGISTERED') return 'No registered suppliers';
  if (filter === 'UNREGISTERED') return 'No non-registered suppliers';
  return role === 'SUPPLIER' ? 'No suppliers in books yet' : 'No customers in books yet';
}

function PartyList({ onOpen }: { onOpen: (party: PartySummary, role: PartyRole) => void }) {
  const { suppliersHref } = useBooksWorkspace();
  const [role, setRole] = useState<PartyRole>('SUPPLIER');
  const [filter, setFilter] = useState<Filter>('ALL');
  const list = usePartyRead<PartySummary[]>(`summary-${role}`, `/api/v1/accounting/parties/ledger-summary?role=${role}`);
  const all = Array.isArray(list.data) ? list.data : [];
  const shown = all.filter((p) => filter === 'ALL' || (filter === 'REGISTERED') === isRegisteredParty(p.gstin));
  const tab = (value: PartyRole, label: string) => (
    <Button
      key={value}
      size="sm"
      variant={role === value ? 'default' : 'outline'}
      aria-pressed={role === value}
      onClick={() => {
        setRole(value);
        setFilter('ALL');
      }}
    >
      {label}
    </Button>
  );
  return (
    <SectionCard
      title="Parties"
      description="Supplier and customer ledgers with bill-wise outstanding"
      actions={role === 'SUPPLIER' ? <Link className="text-sm text-primary underline" href={suppliersHref}>Shop suppliers</Link> : null}
    >
      <div className="mb-3 flex flex-wrap items-center gap-2">
        {tab('SUPPLIER', 'Suppliers')}
        {tab('CUSTOMER', 'Customers')}
        {role === 'SUPPLIER' ? (
          <span className="ml-2 flex flex-wrap gap-1">
            {FILTERS.map((f) => (
              <Button key={f.value} size="sm" variant={filter === f.value ? 'secondary' : 'ghost'} aria-pressed={filter === f.value} onClick={() => setFilter(f.value)}>
                {f.label}
              </Button>
            ))}
          </span>
        ) : null}
      </div>
      {list.isPending ? (
        <p className="text-sm text-muted-foreground">Loading parties…</p>
      ) : list.isError ? (
        <p className="text-sm text-red-700">{errorText(list.error, 'Could not load parties')}</p>
      ) : shown.length === 0 ? (
        <BooksEmpty title={emptyTitle(role, filter)} description="Bridge shop parties or post bills with a party name to build ledgers." />
      ) : (
        <SimpleTable
          columns={[
            { key: 'name', header: 'Name' },
            ...(role === 'SUPPLIER' ? [{ key: 'type', header: 'Type' }] : []),
            { key: 'gstin', header: 'GSTIN' },
            { key: 'balance', header: 'Balance', align: 'right' as const },
            { key: 'overdue', header: 'Overdue', align: 'right' as const },
            { key: 'open', header: 'Open bills', align: 'right' as const },
            { key: 'view', header: '' },
          ]}
          rows={shown.map((p) => ({
            key: p.partyId,
            cells: {
              name: p.displayName,
              type: isRegisteredParty(p.gstin) ? 'Registered' : 'Non-registered',
              gstin: p.gstin && p.gstin.trim() ? p.gstin : '—',
              balance: money(p.balancePaise),
              overdue: (p.overdueDays ?? 0) > 0 ? `${p.overdueDays}d` : '—',
              open: String(p.openItemCount ?? 0),
              view: (
                <Button size="sm" variant="outline" onClick={() => onOpen(p, role)}>
                  View ledger
                </Button>
              ),
            },
          }))}
          empty=""
        />
      )}
    </SectionCard>
  );
}

function RecordPayment({ partyId, items }: { partyId: string; items: PartyLedger['openItems'] }) {
  const [itemId, setItemId] = useState('');
  const [amount, setAmount] = useState('');
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const save = useMutation({
    mutationFn: (body: Record<string, unknown>) =>
      apiFetch(`/api/v1/accounting/parties/${encodeURIComponent(partyId)}/allocate`, { method: 'POST', body: JSON.stringify(body) }),
    onSuccess: async () => {
      succeed('Payment recorded against bill.');
      setAmount('');
      setItemId('');
      await refresh();
    },
    onError: (error) => fail(errorText(error, 'Could not record payment')),
  });
  const submit = () => {
    if (!itemId) return fail('Select a bill');
    const paise = parseDecimalText(amount.replace(/,/g, '')) ? rupeesToPaise(amount) : 0n;
    if (paise <= 0n) return fail('Enter a valid amount');
    save.mutate({
      openItemId: itemId,
      amountPaise: paiseToWire(paise),
      settlementSourceType: 'MANUAL_PAYMENT',
      settlementSourceId: `manual:${Date.now()}`,
    });
  };
  return (
    <div className="mt-4 space-y-2 rounded-md border p-3" data-testid="party-payment">
      <div className="text-sm font-medium">Record payment against bill</div>
      <div className="grid gap-2 sm:grid-cols-[2fr_1fr_auto] sm:items-end">
        <div>
          <Label htmlFor="party-bill">Bill</Label>
          <select id="party-bill" className="h-9 w-full rounded-md border bg-background px-2 text-sm" value={itemId} onChange={(e) => setItemId(e.target.value)}>
            <option value="">Select bill…</option>
            {items.map((i) => (
              <option key={i.id} value={i.id}>{`${formatBooksDate(i.documentDate)} — due ${money(i.balancePaise)}`}</option>
            ))}
          </select>
        </div>
        <div>
          <Label htmlFor="party-amount">Amount (₹)</Label>
          <Input id="party-amount" inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} />
        </div>
        <Button disabled={save.isPending} onClick={submit}>{save.isPending ? 'Saving…' : 'Record payment'}</Button>
      </div>
    </div>
  );
}

function PartyLedgerView({ partyId, onBack }: { partyId: string; onBack: () => void }) {
  const canJournal = useBooksCan('accounts.journal');
  const ledger = usePartyRead<PartyLedger>(`ledger-${partyId}`, `/api/v1/accounting/parties/${encodeURIComponent(partyId)}/ledger`);
  const back = (
    <Button size="sm" variant="ghost" onClick={onBack}>
      Back to parties
    </Button>
  );
  if (ledger.isPending) return <p className="text-sm text-muted-foreground">Loading party ledger…</p>;
  if (ledger.isError || !ledger.data) {
    return (
      <div className="space-y-2">
        {back}
        <p className="text-sm text-red-700">{errorText(ledger.error, 'Could not load party ledger')}</p>
      </div>
    );
  }
  const { party, accountCode, lines } = ledger.data;
  const supplier = party.role === 'SUPPLIER';
  const open = ledger.data.openItems.filter((i) => i.status === 'OPEN' || i.status === 'PARTIAL');
  return (
    <div className="space-y-4">
      {back}
      <SectionCard
        title={party.displayName}
        description={`${supplier ? 'Supplier' : 'Customer'} · ${partyKindLabel(party.role, party.gstin)} · ${accountCode} · Balance ${money(ledger.data.balancePaise)}`}
      >
        <div className="text-sm font-medium">Bill-wise outstanding</div>
        {open.length ? (
          <SimpleTable
            columns={[
              { key: 'date', header: 'Date' },
              { key: 'bill', header: 'Bill', align: 'right' },
              { key: 'due', header: 'Due', align: 'right' },
              { key: 'status', header: 'Status' },
            ]}
            rows={open.map((i) => ({
              key: i.id,
              cells: { date: formatBooksDate(i.documentDate), bill: money(i.amountPaise), due: money(i.balancePaise), status: i.status },
            }))}
            empty=""
          />
        ) : (
          <p className="py-2 text-sm text-muted-foreground">No outstanding bills. The account ledger below keeps the full history.</p>
        )}
        {canJournal && open.length ? <RecordPayment key={partyId} partyId={partyId} items={open} /> : null}
      </SectionCard>
      <AccountLedgerBook
        accountName={party.displayName}
        accountGroup={supplier ? 'Sundry creditors' : 'Sundry debtors'}
        accountCode={accountCode}
        accountNumber={party.gstin && party.gstin.trim() ? party.gstin : accountCode}
        folioNumber={Math.max(1, lines.length)}
        nature={supplier ? 'CREDIT' : 'DEBIT'}
        openingBalancePaise={ledger.data.openingBalancePaise ?? '0'}
        lines={lines.map((l) => ({
          id: l.id,
          date: l.date,
          particulars: l.narration || l.sourceType || '',
          voucherType: l.voucherType || l.sourceType || '',
          voucherNo: l.voucherNumber ?? '',
          debitPaise: l.debitPaise,
          creditPaise: l.creditPaise,
          balancePaise: l.balancePaise,
        }))}
        emptyDescription="No posted bills or payments yet. This party ledger stays open."
      />
    </div>
  );
}

/** Supplier and customer ledgers with what each still owes bill by bill. */
export function PartiesView() {
  const [open, setOpen] = useState<string | null>(null);
  return (
    <div className={cn('space-y-4')}>
      {open ? <PartyLedgerView partyId={open} onBack={() => setOpen(null)} /> : <PartyList onOpen={(p) => setOpen(p.partyId)} />}
    </div>
  );
}
