'use client';

import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { Button, Input } from '@/foundation/ui';
import { BooksEmpty, SectionCard, errorText, money, paiseBig, useBooksFeedback } from './BooksShared';
import { useBooksCan, useBooksRead } from './booksContext';
import { formatBooksTime } from './dayBook';
import { useBooksRefresh } from './useBooksRefresh';
import { reasonLongEnough } from './workQueues';

export const APPROVALS_PATH = '/api/v1/accounting/approvals';

export interface ApprovalRequest {
  id: string;
  requestType: string;
  amountPaise?: string | number | null;
  createdAt: string;
  payloadJson?: { narration?: string; lines?: { code: string; debitPaise?: string | number; creditPaise?: string | number }[] } | null;
}

/** "MANUAL JOURNAL · ₹10,000.01 · 18 Dec 2026, 10:15 am": the request's kind, amount (— when none) and time. */
export function approvalSummary(request: ApprovalRequest): string {
  const amount = request.amountPaise === null || request.amountPaise === undefined || request.amountPaise === '' ? '—' : money(request.amountPaise);
  return `${request.requestType.replaceAll('_', ' ')} · ${amount} · ${formatBooksTime(request.createdAt)}`;
}

/** The first six lines as "<code> D <debit> / C <credit>". */
export function approvalLines(request: ApprovalRequest): string[] {
  return (request.payloadJson?.lines ?? [])
    .slice(0, 6)
    .map((l) => `${l.code} D ${money(paiseBig(l.debitPaise).toString())} / C ${money(paiseBig(l.creditPaise).toString())}`);
}

function RequestItem({ request, canApprove }: { request: ApprovalRequest; canApprove: boolean }) {
  const [reviewing, setReviewing] = useState(false);
  const [note, setNote] = useState('');
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const decide = useMutation({
    mutationFn: (action: 'approve' | 'reject') => {
      const typed = note.trim();
      return apiFetch(APPROVALS_PATH, {
        method: 'POST',
        body: JSON.stringify(typed ? { action, requestId: request.id, note: typed } : { action, requestId: request.id }),
      });
    },
    onSuccess: async () => {
      succeed('Approval decision recorded.');
      setReviewing(false);
      setNote('');
      // The posting queue and every report are under the books key, so one refresh covers them.
      await refresh();
    },
    onError: (error) => fail(errorText(error, 'Approval action failed')),
  });
  return (
    <li className="rounded-md border p-3 text-sm" data-testid="approval-request">
      <div className="font-medium">{request.payloadJson?.narration || request.requestType}</div>
      <div className="text-muted-foreground tabular-nums">{approvalSummary(request)}</div>
      <ul className="mt-1 space-y-0.5 tabular-nums">
        {approvalLines(request).map((line, i) => (
          <li key={i}>{line}</li>
        ))}
      </ul>
      {canApprove ? (
        reviewing ? (
          <div className="mt-2 flex flex-wrap items-center gap-2">
            <Input className="h-9 min-w-0 flex-1 basis-64" placeholder="Optional approval note or rejection reason…" value={note} onChange={(e) => setNote(e.target.value)} />
            <Button size="sm" disabled={decide.isPending} onClick={() => decide.mutate('approve')}>Approve &amp; post</Button>
            <Button size="sm" variant="destructive" disabled={!reasonLongEnough(note) || decide.isPending} onClick={() => decide.mutate('reject')}>Reject</Button>
            <Button size="sm" variant="ghost" disabled={decide.isPending} onClick={() => { setReviewing(false); setNote(''); }}>Cancel</Button>
          </div>
        ) : (
          <Button className="mt-2" size="sm" variant="outline" onClick={() => setReviewing(true)}>Review</Button>
        )
      ) : (
        <p className="mt-2 text-xs text-muted-foreground">Waiting for an approver with accounts.approve.</p>
      )}
    </li>
  );
}

export function ApprovalsView() {
  const canView = useBooksCan('accounts.view');
  const canApprove = useBooksCan('accounts.approve');
  const requests = useBooksRead<ApprovalRequest[]>('approvals', canView ? `${APPROVALS_PATH}?status=PENDING` : null, false);
  if (!canView) return <BooksEmpty title="Books access required" description="You need accounts.view to see pending journal approvals." />;
  if (requests.isPending) return <p className="text-sm text-muted-foreground">Loading approvals…</p>;
  if (requests.isError) return <p className="text-sm text-red-700">{errorText(requests.error, 'Could not load approvals')}</p>;
  const list = Array.isArray(requests.data) ? requests.data : [];
  return (
    <SectionCard title="Maker-checker approvals" description="Manual journals route here when maker-checker is enabled or the submitter cannot self-approve.">
      {list.length ? (
        <ul className="space-y-2">
          {list.map((r) => (
            <RequestItem key={r.id} request={r} canApprove={canApprove} />
          ))}
        </ul>
      ) : (
        <p className="text-sm text-muted-foreground">No pending approval requests.</p>
      )}
    </SectionCard>
  );
}
