'use client';

import Link from 'next/link';
import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { Button, Input } from '@/foundation/ui';
import { SectionCard, StatusTiles, errorText, useBooksFeedback } from './BooksShared';
import { useBooksCan, useBooksLink, useBooksRead } from './booksContext';
import { formatBooksTime } from './dayBook';
import { useBooksRefresh } from './useBooksRefresh';
import { importOutcome, reasonLongEnough, type ImportAnswer } from './workQueues';

export const POSTING_QUEUE_PATH = '/api/v1/books/posting-queue';

interface PostingQueue {
  pendingServerOutbox?: number;
  failedServerOutbox?: number;
  unpostedTotal?: number;
  pendingApprovals?: number;
  unpostedSources?: { unpostedSales?: number; unpostedPurchases?: number; unpostedExpenses?: number };
  outboxPending?: { id: string; kind: string; status: string; attempts: number; createdAt: string }[];
  outboxFailed?: { id: string; kind: string; lastError?: string | null; createdAt: string }[];
}

/** Brings the shop's bills into the ledger; the answer is told as it is, never a failure as success. */
export function useImportShopBills(view: 'posting-queue' | 'trial-balance') {
  const { show, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  return useMutation({
    mutationFn: () => apiFetch<ImportAnswer>(POSTING_QUEUE_PATH, { method: 'POST', body: JSON.stringify({ action: 'sync-unposted' }) }),
    onSuccess: async (answer) => {
      const outcome = importOutcome(answer, view);
      show({ success: outcome.success, error: outcome.failure });
      await refresh();
    },
    onError: (error) => fail(errorText(error, view === 'posting-queue' ? 'Import failed' : 'Could not import shop bills to books')),
  });
}

function FailedItem({ item, canAct }: { item: NonNullable<PostingQueue['outboxFailed']>[number]; canAct: boolean }) {
  const [reason, setReason] = useState('');
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const act = useMutation({
    mutationFn: (action: 'retry' | 'dismiss') =>
      apiFetch(POSTING_QUEUE_PATH, {
        method: 'POST',
        body: JSON.stringify(action === 'retry' ? { action, outboxId: item.id } : { action, outboxId: item.id, reason: reason.trim() }),
      }),
    onSuccess: async () => {
      succeed('Posting queue updated.');
      await refresh();
    },
    onError: (error) => fail(errorText(error, 'Queue action failed')),
  });
  return (
    <li className="rounded-md border p-3 text-sm">
      <div className="font-medium">{item.kind}</div>
      <div className="text-muted-foreground">{`${item.lastError || 'Unknown error'} · ${formatBooksTime(item.createdAt)}`}</div>
      {canAct ? (
        <div className="mt-2 flex flex-wrap items-center gap-2">
          <Button size="sm" variant="outline" disabled={act.isPending} onClick={() => act.mutate('retry')}>Retry</Button>
          <Input className="h-9 w-56" placeholder="Dismiss reason…" value={reason} onChange={(e) => setReason(e.target.value)} />
          <Button size="sm" variant="destructive" disabled={!reasonLongEnough(reason) || act.isPending} onClick={() => act.mutate('dismiss')}>Dismiss</Button>
        </div>
      ) : null}
    </li>
  );
}

export function PostingQueueView() {
  const link = useBooksLink();
  const canJournal = useBooksCan('accounts.journal');
  const queue = useBooksRead<PostingQueue>('posting-queue', POSTING_QUEUE_PATH, false);
  const importBills = useImportShopBills('posting-queue');
  if (queue.isPending) return <p className="text-sm text-muted-foreground">Loading posting queue…</p>;
  if (queue.isError) return <p className="text-sm text-red-700">{queue.error.message}</p>;
  const q = queue.data;
  const sources = q.unpostedSources ?? {};
  const sales = sources.unpostedSales ?? 0;
  const purchases = sources.unpostedPurchases ?? 0;
  const expenses = sources.unpostedExpenses ?? 0;
  const unposted = sales + purchases + expenses;
  const failed = q.failedServerOutbox ?? 0;
  const approvals = q.pendingApprovals ?? 0;
  return (
    <div className="space-y-4" data-testid="books-posting-queue">
      <StatusTiles
        tiles={[
          { label: 'Server outbox pending', value: String(q.pendingServerOutbox ?? 0) },
          { label: 'Failed sync items', value: String(failed), tone: failed > 0 ? 'danger' : 'plain' },
          { label: 'Unposted sources', value: String(unposted), tone: unposted > 0 ? 'warning' : 'plain' },
          { label: 'Pending approvals', value: String(approvals), tone: approvals > 0 ? 'warning' : 'plain' },
        ]}
      />
      {unposted > 0 ? (
        <SectionCard title="Shop bills not in ledger" description="Import existing sales, purchases, and expenses — nothing is deleted from shop">
          <p className="text-sm">{`${sales} sales · ${purchases} purchases · ${expenses} expenses`}</p>
          {canJournal ? (
            <Button className="mt-3" size="sm" disabled={importBills.isPending} onClick={() => importBills.mutate()}>
              {importBills.isPending ? 'Importing…' : 'Import to money book'}
            </Button>
          ) : null}
        </SectionCard>
      ) : null}
      <SectionCard title="Pending server posting" description="Shop transactions waiting to sync and post to the general ledger">
        {q.outboxPending?.length ? (
          <ul className="divide-y text-sm">
            {q.outboxPending.map((row) => (
              <li key={row.id} className="py-2">{`${row.kind} · ${row.status} · attempt ${row.attempts} · ${formatBooksTime(row.createdAt)}`}</li>
            ))}
          </ul>
        ) : (
          <p className="text-sm text-muted-foreground">No pending server outbox items for books.</p>
        )}
      </SectionCard>
      <SectionCard title="Failed items — retry or dismiss" description="Recover from sync conflicts; dismissed items stop retrying">
        {q.outboxFailed?.length ? (
          <ul className="space-y-2">
            {q.outboxFailed.map((item) => (
              <FailedItem key={item.id} item={item} canAct={canJournal} />
            ))}
          </ul>
        ) : (
          <p className="text-sm text-muted-foreground">No failed posting items.</p>
        )}
      </SectionCard>
      <SectionCard title="Purchase reconciliation" description="PO / goods receipt vs supplier bill matching lives on its own screen.">
        <Link className="text-sm text-primary underline" href={link('accounts', 'purchase-reconciliation')}>Open purchase match</Link>
      </SectionCard>
    </div>
  );
}
