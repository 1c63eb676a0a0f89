'use client';

import Link from 'next/link';
import { Button, Switch } from '@/foundation/ui';
import { NoticeBox, SectionCard, useBooksFeedback } from '../workspace/BooksShared';
import { periodKeyOf, useBooksCan, useBooksRead, useBooksWorkspace } from '../workspace/booksContext';
import { formatBooksDate } from '../workspace/dayBook';
import { autopilotRunText, type AutopilotRunAnswer } from '../gst/autopilot';
import { useBooksAction } from './useBooksAction';

type SwitchKey = 'enabled' | 'autoDraft' | 'autoFreezeWhenClean' | 'autoExportJson' | 'block3bOn2bIssues' | 'notifyOnExceptions' | 'autoFileSandbox';

interface AutopilotAnswer {
  config: Record<SwitchKey, boolean>;
  status: { lastRunAt?: string | null; periodKey?: string | null; lastOutcome?: string | null; actions?: string[] };
}

const SWITCHES: readonly { key: SwitchKey; label: string; hint: string }[] = [
  { key: 'enabled', label: 'Enable GST autopilot', hint: 'When off, the daily schedule and Run now do nothing.' },
  { key: 'autoDraft', label: 'Auto-draft returns', hint: 'Create GSTR-1 / GSTR-3B prep rows for the target period.' },
  { key: 'autoFreezeWhenClean', label: 'Auto-freeze when clean', hint: 'Freeze prep when validation has no blockers.' },
  { key: 'autoExportJson', label: 'Auto-export JSON', hint: 'Export GSTR JSON files after freeze for your CA.' },
  { key: 'block3bOn2bIssues', label: 'Block GSTR-3B on GSTR-2B issues', hint: 'Skip GSTR-3B automation when GSTR-2B reconciliation has open issues.' },
  { key: 'notifyOnExceptions', label: 'Notify on exceptions', hint: 'Alert users with GST export permission when autopilot hits blockers or failures.' },
  { key: 'autoFileSandbox', label: 'Auto-file in sandbox', hint: 'Submit to GST sandbox only — not for production portal filing.' },
];

/** The GST autopilot's switches, a run on demand and its last run. */
export function GstAutopilotView() {
  const { status, period, invoiceSettingsHref } = useBooksWorkspace();
  const canManage = useBooksCan('settings.manage');
  const { succeed } = useBooksFeedback();
  const read = useBooksRead<AutopilotAnswer>('gst-autopilot', '/api/v1/gst/automation', false);
  const change = useBooksAction('/api/v1/gst/automation', { method: 'PATCH', failure: 'Could not update GST autopilot settings' });
  const run = useBooksAction<AutopilotRunAnswer>('/api/v1/gst/automation/run', { failure: 'Could not run GST autopilot' });
  if (read.isError) return <NoticeBox tone="danger">Could not load GST autopilot configuration.</NoticeBox>;
  if (!read.data) return <p className="text-sm text-muted-foreground">Loading GST autopilot settings…</p>;
  const { config, status: last } = read.data;
  const actions = last.actions ?? [];
  return (
    <div className="space-y-4">
      {status.gstinConfigured === false ? (
        <NoticeBox tone="warning">
          GST autopilot needs a valid 15-character GSTIN (format + checksum). Add it under Shop → Invoice settings → Tax invoice, or in an active GST registration.{' '}
          <Link className="underline" href={invoiceSettingsHref}>Open invoice settings</Link>
        </NoticeBox>
      ) : null}
      <SectionCard
        title="GST autopilot"
        description="Automate return prep — draft, freeze, and export JSON when books are clean. Portal filing stays manual unless sandbox is enabled."
        actions={
          canManage ? (
            <Button
              disabled={!config.enabled || run.isPending}
              onClick={() => run.mutate({ periodKey: periodKeyOf(period) }, { onSuccess: (answer) => succeed(autopilotRunText(answer)) })}
            >
              {run.isPending ? 'Running…' : 'Run now'}
            </Button>
          ) : null
        }
      >
        <ul className="divide-y text-sm">
          {SWITCHES.map((s, i) => (
            <li key={s.key} className="flex items-center justify-between gap-3 py-2">
              <label htmlFor={`autopilot-${s.key}`}>
                <span className="font-medium">{s.label}</span>
                <span className="block text-muted-foreground">{s.hint}</span>
              </label>
              <Switch
                id={`autopilot-${s.key}`}
                checked={Boolean(config[s.key])}
                disabled={!canManage || change.isPending || (i > 0 && !config.enabled)}
                onCheckedChange={(v) => change.mutate({ [s.key]: v })}
              />
            </li>
          ))}
        </ul>
        {!canManage ? <p className="mt-2 text-sm text-muted-foreground">Owner or settings manager access is required to change autopilot options.</p> : null}
      </SectionCard>
      <SectionCard title="Last autopilot run">
        {!last.lastRunAt ? (
          <p className="text-sm text-muted-foreground">Autopilot has not run yet. Enable it above or click Run now.</p>
        ) : (
          <div className="space-y-1 text-sm" data-testid="autopilot-last">
            <div>Ran: {formatBooksDate(last.lastRunAt)}</div>
            <div>Period: {last.periodKey ?? '—'}</div>
            <div>Outcome: {last.lastOutcome ?? '—'}</div>
            {actions.length ? (
              <ul className="list-disc pl-5">
                {actions.slice(0, 6).map((a) => <li key={a}>{a}</li>)}
                {actions.length > 6 ? <li>{`…and ${actions.length - 6} more`}</li> : null}
              </ul>
            ) : (
              <p className="text-muted-foreground">No actions recorded.</p>
            )}
          </div>
        )}
      </SectionCard>
    </div>
  );
}
