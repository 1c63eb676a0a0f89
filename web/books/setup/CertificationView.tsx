'use client';

import { Button } from '@/foundation/ui';
import { NoticeBox, SectionCard, StatusTiles } from '../workspace/BooksShared';
import { useBooksCan, useBooksRead } from '../workspace/booksContext';
import { formatBooksDate } from '../workspace/dayBook';
import { nextRolloutStage, promotionNote, rolloutLabel } from './controlRules';
import { useBooksAction } from './useBooksAction';

export interface CertificationAnswer {
  latest: {
    status: 'PASS' | 'WARN' | 'FAIL';
    createdAt: string;
    checksJson: { id: string; ok: boolean; label: string; severity: string; detail: string }[];
    summaryJson: { blockerCount?: number; evidenceChecksum?: string };
    slosJson: { totalRunMs?: number; withinBudget?: boolean };
  } | null;
  rollout: { stage: string } | null;
}

const STATUS_TONE = { PASS: 'success', WARN: 'warning', FAIL: 'danger' } as const;

/** The books certification and the staged rollout it gates. */
export function CertificationView() {
  const canManage = useBooksCan('settings.manage');
  const read = useBooksRead<CertificationAnswer>('certification', '/api/v1/books/certification', false);
  const run = useBooksAction('/api/v1/books/certification', { success: 'Certification run completed.', failure: 'Certification run failed' });
  const promote = useBooksAction('/api/v1/books/certification', { success: 'Rollout stage updated.', failure: 'Promotion failed' });
  if (!read.data) return <p className="text-sm text-muted-foreground">Loading certification…</p>;
  const { latest, rollout } = read.data;
  const stage = rollout?.stage ?? 'SHADOW';
  const next = nextRolloutStage(stage);
  const blockers = latest?.summaryJson.blockerCount ?? 0;
  const note = promotionNote(latest?.status, next?.stage);
  return (
    <div className="space-y-4">
      <StatusTiles
        tiles={[
          { label: 'Rollout stage', value: rollout ? rolloutLabel(stage) : 'Shadow', tone: stage === 'PRODUCTION' ? 'success' : 'plain' },
          { label: 'Last certification', value: latest?.status ?? 'Not run', tone: latest ? STATUS_TONE[latest.status] : 'plain' },
          { label: 'Blockers', value: blockers, tone: blockers > 0 ? 'danger' : 'plain' },
          {
            label: 'Run time',
            value: latest?.slosJson.totalRunMs !== undefined ? `${latest.slosJson.totalRunMs} ms` : '—',
            tone: latest && latest.slosJson.withinBudget === false ? 'warning' : 'plain',
          },
        ]}
      />
      <SectionCard title="Run certification" description="Integrity, shadow tax layer, posting queue, and SLO budget — accountant UAT sign-off">
        {canManage ? (
          <div className="space-y-2 text-sm">
            <Button disabled={run.isPending} onClick={() => run.mutate({ action: 'run' })}>{run.isPending ? 'Running…' : 'Run certification'}</Button>
            <p className="text-muted-foreground" data-testid="certification-last">
              {latest
                ? `Last run ${formatBooksDate(latest.createdAt)}${latest.summaryJson.evidenceChecksum ? ` · SHA-256 ${latest.summaryJson.evidenceChecksum.slice(0, 16)}…` : ''}`
                : 'No certification run yet. Run before promoting past shadow mode.'}
            </p>
          </div>
        ) : (
          <NoticeBox title="Owner access required">Only users with settings.manage can run certification and promote rollout.</NoticeBox>
        )}
      </SectionCard>
      {latest ? (
        <SectionCard title="Checklist">
          <ul className="space-y-1 text-sm" data-testid="certification-checks">
            {latest.checksJson.map((c) => (
              <li key={c.id}>
                <span className={c.ok ? 'text-emerald-700' : 'text-red-700'}>{c.ok ? '✓' : '✗'}</span>{' '}
                <span className="font-medium">{c.label}</span> <span className="text-muted-foreground">{`(${c.severity})`}</span>{' '}
                <span className="text-muted-foreground">{c.detail}</span>
              </li>
            ))}
          </ul>
        </SectionCard>
      ) : null}
      {canManage && next ? (
        <SectionCard title="Staged rollout" description="SHADOW → CANARY (posting coordinator) → PRODUCTION. Promote only after certification gates pass.">
          <div className="space-y-2 text-sm">
            <p>{`Current: ${rolloutLabel(stage)}`}</p>
            <Button variant="outline" disabled={!latest || promote.isPending} onClick={() => promote.mutate({ action: 'promote', targetStage: next.stage })}>
              {`Promote to ${next.label}`}
            </Button>
            {note ? <NoticeBox tone="warning">{note}</NoticeBox> : null}
          </div>
        </SectionCard>
      ) : null}
    </div>
  );
}
