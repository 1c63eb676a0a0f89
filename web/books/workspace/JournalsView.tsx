'use client';

import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { Button, Input, Label } from '@/foundation/ui';
import { SectionCard, errorText, money, useBooksFeedback } from './BooksShared';
import { useBooksCan, useBooksRead, useBooksWorkspace } from './booksContext';
import { formatBooksDate, type DayBookEntry } from './dayBook';
import { journalLinesToSend, journalReadyToPost, journalTotals, type JournalLineInput } from './journalTotals';
import { useBooksRefresh } from './useBooksRefresh';

/** The system ledger accounts offered when writing a journal. */
export const SYSTEM_ACCOUNTS: readonly { code: string; name: string }[] = [
  { code: 'CASH', name: 'Cash in hand' },
  { code: 'BANK', name: 'Bank' },
  { code: 'AR', name: 'Sundry debtors (udhaar)' },
  { code: 'AP', name: 'Sundry creditors' },
  { code: 'INVENTORY', name: 'Inventory' },
  { code: 'FIXED_ASSETS', name: 'Fixed assets' },
  { code: 'ACCUM_DEPRECIATION', name: 'Accumulated depreciation' },
  { code: 'DEPRECIATION', name: 'Depreciation expense' },
  { code: 'LOANS_PAYABLE', name: 'Loans payable' },
  { code: 'INTEREST_EXPENSE', name: 'Interest expense' },
  { code: 'SALES', name: 'Sales' },
  { code: 'PURCHASE', name: 'Purchases' },
  { code: 'COGS', name: 'Cost of goods sold' },
  { code: 'EXPENSE', name: 'Operating expenses' },
  { code: 'DISCOUNT', name: 'Discount allowed' },
  { code: 'ROUND_OFF', name: 'Round off' },
  { code: 'CAPITAL', name: 'Capital' },
  { code: 'GST_OUT_CGST', name: 'GST output CGST' },
  { code: 'GST_OUT_SGST', name: 'GST output SGST' },
  { code: 'GST_OUT_IGST', name: 'GST output IGST' },
  { code: 'GST_IN_CGST', name: 'GST input CGST' },
  { code: 'GST_IN_SGST', name: 'GST input SGST' },
  { code: 'GST_IN_IGST', name: 'GST input IGST' },
  { code: 'TDS_PAYABLE', name: 'TDS payable' },
  { code: 'TCS_PAYABLE', name: 'TCS payable' },
  { code: 'TDS_RECEIVABLE', name: 'TDS receivable' },
];

/** The cloud's answer for a journal it holds for approval. */
export const JOURNAL_WAITING = 'PENDING_APPROVAL';

const emptyLines = (): JournalLineInput[] => [
  { code: 'CASH', debitRupees: '', creditRupees: '' },
  { code: 'EXPENSE', debitRupees: '', creditRupees: '' },
];

export function DayBookList({ entries, empty }: { entries: readonly DayBookEntry[]; empty: string }) {
  if (!entries.length) return <p className="text-sm text-muted-foreground">{empty}</p>;
  return (
    <ul className="divide-y text-sm" data-testid="books-day-book">
      {entries.map((e) => (
        <li key={e.id} className="flex flex-wrap justify-between gap-2 py-2">
          <div>
            <div className="font-medium">{`${formatBooksDate(e.entryDate)} · ${e.sourceType}`}</div>
            <div className="text-muted-foreground">{e.narration}</div>
          </div>
          <div className="tabular-nums">{`Dr ${money(e.totalDebitPaise)} / Cr ${money(e.totalCreditPaise)}`}</div>
        </li>
      ))}
    </ul>
  );
}

function ManualJournal() {
  const [narration, setNarration] = useState('');
  const [lines, setLines] = useState<JournalLineInput[]>(emptyLines);
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const totals = journalTotals(lines);
  const ready = journalReadyToPost(narration, lines);
  const post = useMutation({
    mutationFn: () =>
      apiFetch<{ status?: string } | null>('/api/v1/books/journals', {
        method: 'POST',
        body: JSON.stringify({ narration: narration.trim(), lines: journalLinesToSend(lines) }),
      }),
    onSuccess: async (answer) => {
      // Above the maker-checker threshold the cloud keeps the journal for an approver instead.
      succeed(answer?.status === JOURNAL_WAITING ? 'Journal waiting for approval' : 'Journal posted');
      setNarration('');
      setLines(emptyLines());
      await refresh();
    },
    onError: (error) => fail(errorText(error, 'Could not post journal')),
  });
  const update = (index: number, patch: Partial<JournalLineInput>) =>
    setLines((all) => all.map((line, i) => (i === index ? { ...line, ...patch } : line)));
  return (
    <SectionCard title="Manual journal entry">
      <div className="space-y-3">
        <div>
          <Label htmlFor="journal-narration">Narration</Label>
          <Input id="journal-narration" placeholder="e.g. Bank charges, adjustment" value={narration} onChange={(e) => setNarration(e.target.value)} />
        </div>
        <div className="text-sm font-medium">Lines (Dr = Cr)</div>
        <datalist id="books-account-codes">
          {SYSTEM_ACCOUNTS.map((a) => (
            <option key={a.code} value={a.code}>{a.name}</option>
          ))}
        </datalist>
        {lines.map((line, i) => (
          <div key={i} className="grid grid-cols-[2fr_1fr_1fr] gap-2" data-testid="journal-line">
            <div>
              <Label className="text-xs" htmlFor={`journal-${i}-code`}>Account</Label>
              <Input id={`journal-${i}-code`} list="books-account-codes" placeholder="Account code" value={line.code} onChange={(e) => update(i, { code: e.target.value.toUpperCase() })} />
            </div>
            <div>
              <Label className="text-xs" htmlFor={`journal-${i}-debit`}>Debit ₹</Label>
              <Input id={`journal-${i}-debit`} type="number" min={0} step={0.01} value={String(line.debitRupees ?? '')} onChange={(e) => update(i, { debitRupees: e.target.value })} />
            </div>
            <div>
              <Label className="text-xs" htmlFor={`journal-${i}-credit`}>Credit ₹</Label>
              <Input id={`journal-${i}-credit`} type="number" min={0} step={0.01} value={String(line.creditRupees ?? '')} onChange={(e) => update(i, { creditRupees: e.target.value })} />
            </div>
          </div>
        ))}
        <div className="flex flex-wrap items-center justify-between gap-2">
          <Button size="sm" variant="outline" onClick={() => setLines((all) => [...all, { code: '', debitRupees: '', creditRupees: '' }])}>+ Add line</Button>
          <span className="text-sm tabular-nums" data-testid="journal-totals">{totals.text}</span>
        </div>
        <Button disabled={!ready || post.isPending} onClick={() => post.mutate()}>{post.isPending ? 'Posting…' : 'Post journal'}</Button>
      </div>
    </SectionCard>
  );
}

export function JournalsView() {
  const { period } = useBooksWorkspace();
  const canJournal = useBooksCan('accounts.journal');
  const dayBook = useBooksRead<DayBookEntry[]>('day-book', period ? `/api/v1/accounting/reports?report=day-book&gstPeriod=${period}` : null);
  return (
    <div className="space-y-4">
      <SectionCard title="Journal vouchers (day book)">
        {dayBook.isError ? (
          <p className="text-sm text-red-700">Could not load day book.</p>
        ) : (
          <DayBookList entries={Array.isArray(dayBook.data) ? dayBook.data : []} empty="No journal entries in this period yet." />
        )}
      </SectionCard>
      {canJournal ? <ManualJournal /> : null}
    </div>
  );
}
