'use client';

import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { Button, Input, Label } from '@/foundation/ui';
import { SectionCard, errorText, money, paiseBig, useBooksFeedback } from '../workspace/BooksShared';
import { periodKeyOf, useBooksCan, useBooksRead, useBooksWorkspace } from '../workspace/booksContext';
import { formatBooksDate } from '../workspace/dayBook';
import { useBooksRefresh } from '../workspace/useBooksRefresh';
import { readLoanForm } from './loanForm';

interface LoanRow {
  id: string;
  lenderName: string;
  principalRemaining: string;
  interestRemaining: string;
  nextDueDate: string | null;
}

function useLoanAction(success: string, failure: string) {
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  return useMutation({
    mutationFn: (body: unknown) => apiFetch('/api/v1/loans', { method: 'POST', body: JSON.stringify(body) }),
    onSuccess: async () => {
      succeed(success);
      await refresh();
    },
    onError: (error) => fail(errorText(error, failure)),
  });
}

/** Loans with their receipt posted to the bank, and each month's interest accrued once. */
export function LoansView() {
  const { period } = useBooksWorkspace();
  const canLoans = useBooksCan('accounts.loans');
  const key = periodKeyOf(period);
  const { fail } = useBooksFeedback();
  const [form, setForm] = useState({ lenderName: '', principalRupees: '', ratePercent: '12', tenureMonths: '12' });
  const loans = useBooksRead<LoanRow[]>('loans', '/api/v1/loans', false);
  const interest = useBooksRead<{ totalInterestPaise: string; alreadyPosted: boolean }>(
    'loan-interest',
    key ? `/api/v1/loans?view=interest-accrual&periodKey=${key}` : null,
  );
  const create = useLoanAction('Loan created and receipt posted.', 'Could not create loan');
  const accrue = useLoanAction('Loan interest accrued to books.', 'Interest accrual failed');
  const field = (name: keyof typeof form, label: string, mode: 'text' | 'decimal' = 'decimal') => (
    <div>
      <Label htmlFor={`loan-${name}`}>{label}</Label>
      <Input id={`loan-${name}`} inputMode={mode} value={form[name]} onChange={(e) => setForm((f) => ({ ...f, [name]: e.target.value }))} />
    </div>
  );
  const submit = () => {
    const read = readLoanForm(form);
    if ('error' in read) return fail(read.error);
    create.mutate(read.body, { onSuccess: () => setForm({ lenderName: '', principalRupees: '', ratePercent: '12', tenureMonths: '12' }) });
  };
  const list = Array.isArray(loans.data) ? loans.data : [];
  return (
    <div className="space-y-4">
      <SectionCard title="Loans & interest accrual">
        {canLoans ? (
          <div className="grid gap-3 sm:grid-cols-[2fr_1fr_1fr_1fr_auto] sm:items-end">
            {field('lenderName', 'Lender', 'text')}
            {field('principalRupees', 'Principal (₹)')}
            {field('ratePercent', 'Rate % p.a.')}
            {field('tenureMonths', 'Tenure (months)')}
            <Button disabled={create.isPending} onClick={submit}>{create.isPending ? 'Creating…' : 'Add loan & post receipt'}</Button>
          </div>
        ) : null}
        <div className="mt-4">
          {list.length === 0 ? (
            <p className="text-sm text-muted-foreground">{loans.isPending ? 'Loading…' : 'No loans recorded.'}</p>
          ) : (
            <ul className="divide-y text-sm" data-testid="loan-list">
              {list.map((l) => (
                <li key={l.id} className="py-2">
                  <div className="font-medium">{l.lenderName}</div>
                  <div className="tabular-nums">{`Principal remaining: ${money(l.principalRemaining)} · Interest due: ${money(l.interestRemaining)}`}</div>
                  <div className="text-muted-foreground">{`Next due: ${l.nextDueDate ? formatBooksDate(l.nextDueDate) : '—'}`}</div>
                </li>
              ))}
            </ul>
          )}
        </div>
      </SectionCard>
      {interest.data ? (
        <SectionCard title="Interest accrual">
          <div className="space-y-2 text-sm">
            <div>Interest due this period: <span className="tabular-nums">{money(interest.data.totalInterestPaise)}</span></div>
            {interest.data.alreadyPosted ? (
              <p className="font-medium">Already accrued.</p>
            ) : canLoans ? (
              <Button
                disabled={paiseBig(interest.data.totalInterestPaise) === 0n || accrue.isPending}
                onClick={() => accrue.mutate({ kind: 'accrue-interest', periodKey: key })}
              >
                {accrue.isPending ? 'Accruing…' : 'Accrue interest to books'}
              </Button>
            ) : null}
          </div>
        </SectionCard>
      ) : null}
    </div>
  );
}
