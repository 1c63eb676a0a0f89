'use client';

import Link from 'next/link';
import { SectionCard, SimpleTable, money } from './BooksShared';
import { useBooksCan, useBooksReport, useBooksWorkspace } from './booksContext';
import type { TrialBalance } from './TrialBalanceView';

export function ChartOfAccountsView() {
  const { invoiceSettingsHref } = useBooksWorkspace();
  const canManage = useBooksCan('accounts.manage_coa');
  const tb = useBooksReport<TrialBalance>('trial-balance');
  return (
    <SectionCard
      title="Chart of accounts"
      description="System ledger accounts seeded for India statutory books"
      actions={canManage ? <Link className="text-sm text-primary underline" href={invoiceSettingsHref}>Manage via billing</Link> : null}
    >
      {tb.isPending ? (
        <p className="text-sm text-muted-foreground">Loading chart of accounts…</p>
      ) : (
        <SimpleTable
          columns={[
            { key: 'code', header: 'Code' },
            { key: 'name', header: 'Account' },
            { key: 'type', header: 'Type' },
            { key: 'debit', header: 'Debit', align: 'right' },
            { key: 'credit', header: 'Credit', align: 'right' },
          ]}
          rows={(tb.data?.rows ?? []).map((r) => ({
            key: r.code,
            cells: { code: r.code, name: r.name, type: r.type, debit: money(r.debitPaise), credit: money(r.creditPaise) },
          }))}
          empty="No ledger accounts."
        />
      )}
    </SectionCard>
  );
}
