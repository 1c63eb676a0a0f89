'use client';

import { useState } from 'react';
import { formatINR } from '@/foundation/format';
import { Badge, Button, Input, Label, Textarea } from '@/foundation/ui';
import { NoticeBox, SectionCard, SimpleTable, StatusTiles } from '../workspace/BooksShared';
import { periodKeyOf, useBooksCan, useBooksRead, useBooksWorkspace } from '../workspace/booksContext';
import { formatBooksDate } from '../workspace/dayBook';
import { canMarkResolved, severityTone } from './controlRules';
import { useBooksAction } from './useBooksAction';

interface AuditFinding {
  id: string;
  ruleCode: string;
  severity: string;
  status: string;
  message: string;
  exposurePaise: string;
  resolutionNote?: string | null;
  comments: { id: string; body: string; createdAt: string }[];
}

interface AuditDashboard {
  openCount: number;
  bySeverity: Record<string, number>;
  byRule: Record<string, number>;
  lastRun: { createdAt: string } | null;
}

interface AuditRule {
  id: string;
  code: string;
  name: string;
  description: string;
  category: string;
  severity: string;
  active: boolean;
}

const BADGE: Record<string, 'destructive' | 'secondary' | 'outline'> = { danger: 'destructive', warning: 'secondary', plain: 'outline', success: 'outline' };

function FindingCard({ finding }: { finding: AuditFinding }) {
  const act = useBooksAction('/api/v1/audit/findings', { success: 'Finding updated.', failure: 'Finding update failed' });
  const [resolving, setResolving] = useState(false);
  const [note, setNote] = useState('');
  const [comment, setComment] = useState('');
  const send = (body: Record<string, unknown>, done?: () => void) => act.mutate({ findingId: finding.id, ...body }, { onSuccess: done });
  return (
    <li className="space-y-2 rounded-md border p-3 text-sm" data-testid="audit-finding">
      <div className="flex flex-wrap items-center gap-2">
        <span className="font-mono font-medium">{finding.ruleCode}</span>
        <Badge variant={BADGE[severityTone(finding.severity)]}>{finding.severity}</Badge>
        <span className="text-muted-foreground">{finding.status}</span>
      </div>
      <p>{finding.message}</p>
      <p className="tabular-nums text-muted-foreground">{`Exposure: ${formatINR(finding.exposurePaise)}`}</p>
      <div className="flex flex-wrap gap-2">
        {finding.status === 'OPEN' ? <Button size="sm" variant="outline" disabled={act.isPending} onClick={() => send({ action: 'assign' })}>Assign to me</Button> : null}
        <Button size="sm" variant="outline" onClick={() => setResolving((v) => !v)}>Resolve</Button>
        <Button size="sm" variant="ghost" disabled={act.isPending} onClick={() => send({ action: 'dismiss', resolutionNote: 'Dismissed without fix' })}>Dismiss</Button>
      </div>
      {resolving ? (
        <div className="space-y-2">
          <Label htmlFor={`note-${finding.id}`}>Resolution note</Label>
          <Textarea id={`note-${finding.id}`} placeholder="Describe remediation or root cause…" value={note} onChange={(e) => setNote(e.target.value)} />
          <Button size="sm" disabled={!canMarkResolved(note) || act.isPending} onClick={() => send({ action: 'resolve', resolutionNote: note.trim() }, () => setResolving(false))}>
            Mark resolved
          </Button>
        </div>
      ) : null}
      {finding.comments.length ? (
        <ul className="space-y-1 text-muted-foreground">
          {finding.comments.map((c) => <li key={c.id}>{`${c.body} · ${formatBooksDate(c.createdAt)}`}</li>)}
        </ul>
      ) : null}
      <div className="flex gap-2">
        <Input aria-label="Add comment" placeholder="Add comment…" value={comment} onChange={(e) => setComment(e.target.value)} />
        <Button size="sm" variant="outline" disabled={!comment.trim() || act.isPending} onClick={() => send({ action: 'comment', body: comment.trim() }, () => setComment(''))}>
          Comment
        </Button>
      </div>
    </li>
  );
}

/** Internal control scans over the ledger: rules, runs, schedule and the findings' life. */
export function AuditView() {
  const canView = useBooksCan('audit.view');
  const { period } = useBooksWorkspace();
  const key = periodKeyOf(period);
  const dashboard = useBooksRead<AuditDashboard>('audit-dashboard', canView && key ? `/api/v1/audit/findings?view=dashboard&periodKey=${key}` : null);
  const rules = useBooksRead<AuditRule[]>('audit-rules', canView ? '/api/v1/audit/rules' : null, false);
  const runs = useBooksRead<{ id: string; scope: string; periodKey: string; createdAt: string; _count: { findings: number } }[]>(
    'audit-runs',
    canView && key ? `/api/v1/audit/runs?periodKey=${key}&limit=10` : null,
  );
  const findings = useBooksRead<AuditFinding[]>('audit-findings', canView && key ? `/api/v1/audit/findings?periodKey=${key}` : null);
  const schedule = useBooksRead<{ enabled: boolean; cadence: string; nextRunAt: string | null }>('audit-schedule', canView ? '/api/v1/audit/schedule' : null, false);
  const scan = useBooksAction<{ findings: number }>('/api/v1/audit/runs', {
    create: true,
    success: (a) => `Audit scan completed — ${a.findings} finding(s).`,
    failure: 'Audit scan failed',
  });
  const saveSchedule = useBooksAction('/api/v1/audit/schedule', { method: 'PUT', success: 'Audit schedule saved.', failure: 'Schedule update failed' });
  const reopen = useBooksAction('/api/v1/audit/findings', { success: 'Finding updated.', failure: 'Finding update failed' });
  const closeOne = reopen;

  if (!canView) {
    return <SectionCard title="Audit permission required" description="Ask an owner to grant audit.view to run internal control scans." />;
  }
  if (!dashboard.data && dashboard.isPending) return <p className="text-sm text-muted-foreground">Loading audit controls…</p>;
  const d = dashboard.data;
  const critical = (d?.bySeverity.CRITICAL ?? 0) + (d?.bySeverity.HIGH ?? 0);
  const all = findings.data ?? [];
  const open = all.filter((f) => f.status === 'OPEN' || f.status === 'ASSIGNED');
  const done = all.filter((f) => ['RESOLVED', 'CLOSED', 'DISMISSED'].includes(f.status)).slice(0, 10);
  const sched = schedule.data;
  const writeSchedule = (enabled: boolean, cadence: string) => saveSchedule.mutate({ enabled, cadence, scope: 'ORG', periodKey: key });
  return (
    <div className="space-y-4">
      <StatusTiles
        tiles={[
          { label: 'Open findings', value: d?.openCount ?? 0, tone: (d?.openCount ?? 0) > 0 ? 'warning' : 'plain' },
          { label: 'Critical / High', value: critical, tone: critical > 0 ? 'danger' : 'plain' },
          { label: 'Active rules', value: (rules.data ?? []).filter((r) => r.active).length },
          { label: 'Last scan', value: d?.lastRun ? formatBooksDate(d.lastRun.createdAt) : 'Never' },
        ]}
      />
      <SectionCard
        title="Run control scan"
        description="Evaluate integrity, tax, inventory, and period-lock rules for this organization"
        actions={<Button disabled={scan.isPending || !key} onClick={() => scan.mutate({ scope: 'ORG', periodKey: key })}>{scan.isPending ? 'Scanning…' : 'Run audit scan'}</Button>}
      >
        <div className="space-y-3 text-sm">
          <div className="font-medium">Scheduled scans</div>
          <p className="text-muted-foreground">
            {sched?.enabled
              ? `${sched.cadence.toLowerCase()} · next ${sched.nextRunAt ? formatBooksDate(sched.nextRunAt) : '—'}`
              : 'Disabled — enable to auto-run on due date when books workspace opens'}
          </p>
          <div className="flex flex-wrap items-end gap-2">
            <div>
              <Label htmlFor="audit-cadence">Cadence</Label>
              <select
                id="audit-cadence"
                className="mt-1 h-9 rounded-md border bg-background px-2"
                value={sched?.cadence ?? 'WEEKLY'}
                onChange={(e) => writeSchedule(Boolean(sched?.enabled), e.target.value)}
              >
                <option value="DAILY">Daily</option>
                <option value="WEEKLY">Weekly</option>
                <option value="MONTHLY">Monthly</option>
              </select>
            </div>
            <Button variant="outline" disabled={saveSchedule.isPending} onClick={() => writeSchedule(!sched?.enabled, sched?.cadence ?? 'WEEKLY')}>
              {sched?.enabled ? 'Disable schedule' : 'Enable schedule'}
            </Button>
          </div>
          <div className="font-medium">Open by rule</div>
          {d && Object.keys(d.byRule).length ? (
            <ul>{Object.entries(d.byRule).map(([rule, n]) => <li key={rule}>{`${rule}: ${n}`}</li>)}</ul>
          ) : (
            <p className="text-muted-foreground">No open findings by rule.</p>
          )}
        </div>
      </SectionCard>
      <SectionCard title="Rule catalog" description="Built-in continuous control definitions">
        <SimpleTable
          columns={[{ key: 'code', header: 'Code' }, { key: 'name', header: 'Name' }, { key: 'category', header: 'Category' }, { key: 'severity', header: 'Severity' }]}
          rows={(rules.data ?? []).map((r) => ({
            key: r.id,
            cells: {
              code: <span className="font-mono">{r.code}</span>,
              name: <span><span className="font-medium">{r.name}</span><br /><span className="text-muted-foreground">{r.description}</span></span>,
              category: r.category,
              severity: <Badge variant={BADGE[severityTone(r.severity)]}>{r.severity}</Badge>,
            },
          }))}
          empty="No rules loaded."
        />
      </SectionCard>
      <SectionCard title="Recent runs">
        {(runs.data ?? []).length === 0 ? (
          <p className="text-sm text-muted-foreground">No audit runs yet.</p>
        ) : (
          <ul className="space-y-1 text-sm">
            {(runs.data ?? []).map((r) => (
              <li key={r.id}>{`${r.scope} · ${r.periodKey} · ${r._count.findings} finding(s)`} <span className="text-muted-foreground">{formatBooksDate(r.createdAt)}</span></li>
            ))}
          </ul>
        )}
      </SectionCard>
      <SectionCard title="Open findings" description="Assign, resolve, or dismiss control exceptions">
        {open.length === 0 ? (
          <p className="text-sm text-muted-foreground">No open audit findings.</p>
        ) : (
          <ul className="space-y-3">{open.map((f) => <FindingCard key={f.id} finding={f} />)}</ul>
        )}
      </SectionCard>
      {done.length ? (
        <SectionCard title="Resolved / closed">
          <ul className="space-y-2 text-sm">
            {done.map((f) => (
              <li key={f.id} className="flex flex-wrap items-center justify-between gap-2 border-t pt-2">
                <span>
                  <span className="font-mono">{f.ruleCode}</span>{` · ${f.status} · ${f.message}`}
                  {f.resolutionNote ? <span className="text-muted-foreground">{` — ${f.resolutionNote}`}</span> : null}
                </span>
                <span className="flex gap-2">
                  {f.status === 'RESOLVED' ? <Button size="sm" variant="outline" onClick={() => closeOne.mutate({ action: 'close', findingId: f.id })}>Close</Button> : null}
                  <Button size="sm" variant="ghost" onClick={() => reopen.mutate({ action: 'reopen', findingId: f.id })}>Reopen</Button>
                </span>
              </li>
            ))}
          </ul>
        </SectionCard>
      ) : null}
      {!key ? <NoticeBox tone="warning">Pick a period above to scan it.</NoticeBox> : null}
    </div>
  );
}
