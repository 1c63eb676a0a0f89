'use client';

import Link from 'next/link';
import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { apiFetch, apiFetchBlob } from '@/foundation/api';
import { downloadBlob } from '@/customers/reports/downloadBlob';
import { Badge, Button } from '@/foundation/ui';
import { NoticeBox, SectionCard, StatusTiles, errorText, money, paiseBig, useBooksFeedback, type StatusTile } from './BooksShared';
import { periodKeyOf, useBooksCan, useBooksLink, useBooksRead, useBooksReport, useBooksWorkspace } from './booksContext';
import { booksPeriodLabel } from './booksPeriod';
import { useBooksRefresh } from './useBooksRefresh';
import { actionBadgeText, buildActionQueue, unpostedCounts, type ActionItem } from './workQueues';
import { formatBooksDate, formatBooksTime, type DayBookEntry } from './dayBook';

interface Finding {
  id: string;
  severity: string;
}
interface Register {
  summary?: { netPayable?: { IGST?: unknown; CGST?: unknown; SGST?: unknown }; documentCount?: number };
}
interface GstExport {
  id: string;
  returnType: string;
  period: string;
  createdAt: string;
}
interface MonthlyClose {
  readyForReview?: boolean;
  steps?: { id: string; label: string; detail?: string; status: string }[];
}

const TONE_CLASS: Record<ActionItem['tone'], string> = {
  danger: 'border-red-300 bg-red-50 dark:bg-red-950/40',
  warning: 'border-amber-300 bg-amber-50 dark:bg-amber-950/40',
  success: 'border-emerald-300',
  plain: '',
};

function MonthlyCloseCard({ close }: { close: MonthlyClose }) {
  const { period } = useBooksWorkspace();
  const link = useBooksLink();
  const canExport = useBooksCan('report.export');
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const [jobs, setJobs] = useState<string[] | null>(null);
  const closeMonth = useMutation({
    mutationFn: () =>
      apiFetch<{ exportJobIds?: string[] }>('/api/v1/books/monthly-close', {
        method: 'POST',
        body: JSON.stringify({ gstPeriod: period, freezeGst: true }),
      }),
    onSuccess: (answer) => {
      const ids = answer.exportJobIds ?? [];
      setJobs(ids);
      succeed(`CA pack ready — download all ${ids.length} files as ZIP or open Export jobs.`);
      // The month is now locked for manual journals and its close steps read anew.
      void refresh();
    },
    onError: (error) => fail(errorText(error, 'Could not close this month')),
  });
  const downloadPack = async () => {
    try {
      const blob = await apiFetchBlob(`/api/v1/books/ca-pack-zip?jobs=${(jobs ?? []).join(',')}`);
      downloadBlob(blob, `ca-pack-${period}.zip`);
    } catch (error) {
      fail(errorText(error, 'Could not close this month'));
    }
  };
  return (
    <SectionCard
      title="Close this month"
      description="Fix problems → books check → freeze GST → download CA pack"
      actions={close.readyForReview ? <Badge>Ready for CA review</Badge> : null}
    >
      <ol className="space-y-1 text-sm">
        {(close.steps ?? []).map((step) => (
          <li key={step.id} className="flex gap-2">
            <span aria-hidden>{step.status === 'done' ? '✓' : '○'}</span>
            <span className="font-medium">{step.label}</span>
            {step.detail ? <span className="text-muted-foreground">{step.detail}</span> : null}
          </li>
        ))}
      </ol>
      <div className="mt-3 flex flex-wrap items-center gap-3 text-sm">
        {canExport ? (
          <Button size="sm" disabled={!close.readyForReview || closeMonth.isPending} onClick={() => closeMonth.mutate()}>
            {closeMonth.isPending ? 'Closing…' : 'Close this month & download CA pack'}
          </Button>
        ) : null}
        {jobs ? (
          <Button size="sm" variant="outline" onClick={() => void downloadPack()}>{`Download all ${jobs.length} (ZIP)`}</Button>
        ) : null}
        <Link className="text-primary underline" href={link('fix')}>Fix queue</Link>
        <Link className="text-primary underline" href={link('setup', 'export-jobs')}>Export jobs</Link>
      </div>
    </SectionCard>
  );
}

export function OverviewView() {
  const { status, period, invoiceSettingsHref } = useBooksWorkspace();
  const link = useBooksLink();
  const key = periodKeyOf(period);
  const pnl = useBooksReport<{ netProfitPaise?: string }>('pnl');
  const register = useBooksRead<Register>('gst-register', key ? `/api/v1/gst/registers?periodKey=${key}&register=full` : null);
  const findings = useBooksRead<Finding[]>('findings', key ? `/api/v1/accounting/compliance/findings?periodKey=${key}` : null);
  const dayBook = useBooksRead<DayBookEntry[]>('day-book', period ? `/api/v1/accounting/reports?report=day-book&gstPeriod=${period}` : null);
  const exports = useBooksRead<GstExport[]>('gst-exports', '/api/v1/books/gst-returns', false);
  const close = useBooksRead<MonthlyClose>('monthly-close', period.length === 6 ? `/api/v1/books/monthly-close?period=${period}` : null);
  const canGstExport = useBooksCan('accounts.gst_export');
  const guard = Boolean(status.accountingFlags?.complianceGuardEnabled) && canGstExport;
  const preparations = useBooksRead<{ artifactType?: string; status?: string }[]>(
    'preparation',
    guard && key ? `/api/v1/compliance/preparation?periodKey=${key}` : null,
  );

  const list = Array.isArray(findings.data) ? findings.data : [];
  const blockers = list.filter((f) => f.severity === 'BLOCKER').length;
  const warnings = list.filter((f) => f.severity === 'WARNING' || f.severity === 'HUMAN_ERROR_LIKELY').length;
  const queue = buildActionQueue({ status, blockers, preparations: preparations.data ?? null });
  const label = booksPeriodLabel(period);

  const failures = [
    ['Profit & loss', pnl],
    ['GST register', register],
    ['Compliance findings', findings],
    ['Day book', dayBook],
    ['GST exports', exports],
  ] as const;
  const failed = failures.filter(([, q]) => q.isError);

  const net = paiseBig(pnl.data?.netProfitPaise);
  const payable = register.data?.summary?.netPayable;
  const gstNet = paiseBig(payable?.IGST) + paiseBig(payable?.CGST) + paiseBig(payable?.SGST);
  const unposted = unpostedCounts(status);
  const unpostedHint = [
    unposted.sales > 0 ? `${unposted.sales} sale` : '',
    unposted.purchases > 0 ? `${unposted.purchases} purchase` : '',
    unposted.expenses > 0 ? `${unposted.expenses} expense` : '',
  ].filter(Boolean).join(' · ');
  const tiles: StatusTile[] = [
    {
      label: 'Net profit',
      value: money(net),
      hint: label,
      tone: net >= 0n ? 'success' : 'warning',
      href: link('accounts', 'financials'),
      loading: pnl.isPending && pnl.fetchStatus !== 'idle',
      error: pnl.isError ? 'Could not load' : null,
    },
    {
      label: 'GST net payable',
      value: money(gstNet),
      hint: register.data ? `${register.data.summary?.documentCount ?? 0} document(s) · after ITC offset` : 'After ITC offset preview',
      href: link('gst', 'registers'),
      error: register.isError ? 'Could not load' : null,
    },
    {
      label: 'Open findings',
      value: String(blockers + warnings),
      tone: blockers > 0 ? 'danger' : warnings > 0 ? 'warning' : 'plain',
      hint: blockers > 0 ? `${blockers} blocker(s) this period` : warnings > 0 ? `${warnings} warning(s) this period` : 'Clear for this period',
      href: link('gst', 'return-prep'),
      error: findings.isError ? 'Could not load' : null,
    },
    {
      label: 'Unposted sources',
      value: String(unposted.total),
      tone: unposted.total > 0 ? 'warning' : 'success',
      hint: unpostedHint || 'Tax invoices synced',
      href: link('accounts', 'trial-balance'),
    },
  ];
  const autopilot = status.gstAutopilot;
  const statusText = (v: string | null | undefined) => (v ? v.replace(/_/g, ' ') : 'Not started');
  const days = Array.isArray(dayBook.data) ? dayBook.data : [];
  const exportList = Array.isArray(exports.data) ? exports.data : [];
  const counts = status.complianceTrust?.compliance ?? {};

  return (
    <div className="space-y-4" data-testid="books-overview">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h2 className="text-lg font-semibold">{label}</h2>
          <p className="text-sm text-muted-foreground">Return period overview — KPIs and actions for this GST month.</p>
        </div>
        <Badge variant={queue.length ? 'outline' : 'default'} data-testid="books-action-badge">{actionBadgeText(queue.length)}</Badge>
      </div>
      {close.data ? <MonthlyCloseCard close={close.data} /> : null}
      {failed.length ? (
        <NoticeBox tone="danger" title="Some overview data failed to load">
          <ul className="mt-1 space-y-1">
            {failed.map(([name, q]) => (
              <li key={name} className="flex items-center gap-2">
                {name}
                <Button size="sm" variant="outline" onClick={() => void q.refetch()}>Retry</Button>
              </li>
            ))}
          </ul>
        </NoticeBox>
      ) : null}
      <SectionCard
        title="GST autopilot"
        description={autopilot?.lastRunAt ? `Last run ${formatBooksTime(autopilot.lastRunAt)} · ${autopilot.lastOutcome || '—'}` : 'Daily automation drafts and freezes returns when books are clean'}
        actions={<Link className="text-sm text-primary underline" href={link('setup', 'gst-autopilot')}>Configure autopilot</Link>}
      >
        <div className="flex flex-wrap gap-4 text-sm">
          <span>GSTR1: {statusText(autopilot?.gstr1Status)}</span>
          <span>GSTR3B: {statusText(autopilot?.gstr3bStatus)}</span>
          {autopilot?.lastOutcome === 'completed' ? <Badge>Autopilot clear</Badge> : null}
          {autopilot?.lastOutcome === 'exceptions' ? <Link className="text-primary underline" href={link('gst', 'return-prep')}>Review return prep</Link> : null}
        </div>
      </SectionCard>
      <StatusTiles tiles={tiles} />
      <div className="flex flex-wrap gap-3 text-sm">
        <Link className="text-primary underline" href={link('accounts', 'trial-balance')}>Accounts check</Link>
        <Link className="text-primary underline" href={link('accounts', 'financials')}>Financials</Link>
        <Link className="text-primary underline" href={link('gst', 'registers')}>GST registers</Link>
        <Link className="text-primary underline" href={link('gst', 'return-prep')}>Return prep</Link>
      </div>
      <SectionCard title="Action queue" description={`Prioritized for ${label}`} actions={<span className="text-sm text-muted-foreground">{`${queue.length} item(s)`}</span>}>
        {queue.length ? (
          <ul className="space-y-2" data-testid="books-action-queue">
            {queue.map((item) => (
              <li key={item.id}>
                <Link
                  href={item.target.invoiceSettings ? invoiceSettingsHref : link(item.target.area, item.target.section)}
                  className={`block rounded-md border p-3 text-sm hover:opacity-90 ${TONE_CLASS[item.tone]}`}
                  data-tone={item.tone}
                >
                  <div className="font-medium">{item.title}</div>
                  {item.detail ? <div className="text-muted-foreground">{item.detail}</div> : null}
                </Link>
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-sm text-muted-foreground">No urgent actions — books look ready for this period.</p>
        )}
      </SectionCard>
      <div className="grid gap-4 lg:grid-cols-2">
        <SectionCard title="Recent journals" description={`Day book · ${label}`} actions={<Link className="text-sm text-primary underline" href={link('accounts', 'journals')}>View all</Link>}>
          {dayBook.isPending && dayBook.fetchStatus !== 'idle' ? (
            <p className="text-sm text-muted-foreground">Loading journals…</p>
          ) : dayBook.isError ? (
            <p className="text-sm text-red-700">Could not load day book.</p>
          ) : days.length ? (
            <ul className="divide-y text-sm">
              {days.slice(0, 5).map((e) => (
                <li key={e.id} className="py-2">
                  <div className="flex justify-between gap-2">
                    <span>{`${formatBooksDate(e.entryDate)} · ${e.sourceType}`}</span>
                    <span className="tabular-nums">{`Dr ${money(e.totalDebitPaise)} · Cr ${money(e.totalCreditPaise)}`}</span>
                  </div>
                  <div className="text-muted-foreground">{e.narration}</div>
                </li>
              ))}
            </ul>
          ) : (
            <p className="text-sm text-muted-foreground">No vouchers in this period. Post a TAX sale or journal to populate the ledger.</p>
          )}
        </SectionCard>
        <SectionCard title="Recent GST exports" description="Latest downloads for your CA (all periods)" actions={<Link className="text-sm text-primary underline" href={link('gst', 'export')}>Export</Link>}>
          {exports.isPending && exports.fetchStatus !== 'idle' ? (
            <p className="text-sm text-muted-foreground">Loading exports…</p>
          ) : exports.isError ? (
            <p className="text-sm text-red-700">Could not load export history.</p>
          ) : exportList.length ? (
            <ul className="divide-y text-sm">
              {exportList.slice(0, 5).map((x) => (
                <li key={x.id} className="py-2">
                  <div className="font-medium">{x.returnType}</div>
                  <div className="text-muted-foreground">{`${x.period} · ${formatBooksTime(x.createdAt)}`}</div>
                </li>
              ))}
            </ul>
          ) : (
            <p className="text-sm text-muted-foreground">No exports yet for this organization.</p>
          )}
        </SectionCard>
      </div>
      {status.complianceTrust || findings.isSuccess ? (
        <SectionCard title="Compliance snapshot" description="Period-scoped findings vs organization-wide open counts">
          <div className="grid gap-4 text-sm sm:grid-cols-2">
            <div>
              <div className="font-medium">{`This period (${key})`}</div>
              <div className="text-xl font-semibold">{blockers + warnings}</div>
              <div className="text-muted-foreground">{`${blockers} blocker(s) · ${warnings} warning(s)`}</div>
            </div>
            <div>
              <div className="font-medium">All open (organization)</div>
              {Object.entries(counts).map(([kind, n]) => (
                <div key={kind}>{`${kind}: ${String(n)}`}</div>
              ))}
              <div>{`Audit: ${status.complianceTrust?.auditOpen ?? 0}`}</div>
            </div>
          </div>
        </SectionCard>
      ) : null}
    </div>
  );
}
