'use client';

import Link from 'next/link';
import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { Button } from '@/foundation/ui';
import { isGstinSetupMissing } from '../booksStatus';
import { NoticeBox, SectionCard, errorText, useBooksFeedback } from '../workspace/BooksShared';
import { periodKeyOf, useBooksCan, useBooksLink, useBooksRead, useBooksWorkspace } from '../workspace/booksContext';
import { useBooksRefresh } from '../workspace/useBooksRefresh';

export interface Preparation {
  id: string;
  artifactType: string;
  status: 'DRAFT' | 'REVIEWED' | 'FROZEN' | 'FILED_RECORD' | string;
  filedAt?: string | null;
  validationIssuesJson?: { severity: string; message?: string }[] | null;
  filedAckJson?: { arn?: string } | null;
}

interface Applicability {
  profile: { filingFrequency: string; registrationType: string };
  applicability: { artifact: string; optional: boolean; applicable: boolean; reason: string }[];
  preparations: Preparation[];
}

interface FilingAttempt {
  id: string;
  operation: string;
  status: string;
  requestJson?: { artifactType?: string } | null;
  responseJson?: { arn?: string } | null;
  errorMessage?: string | null;
}

export type PreparationAction = 'draft' | 'review' | 'freeze' | 'record-filed';

/** The buttons a preparation offers: drafting always, review from DRAFT, freezing from DRAFT or REVIEWED, filing once frozen. */
export function preparationButtons(artifact: string, prep: Preparation | undefined) {
  const blockers = (prep?.validationIssuesJson ?? []).filter((i) => i.severity === 'BLOCKER').length;
  return {
    blockers,
    review: prep?.status === 'DRAFT',
    freeze: prep?.status === 'DRAFT' || prep?.status === 'REVIEWED',
    freezeDisabled: blockers > 0,
    file: (artifact === 'GSTR1' || artifact === 'GSTR3B') && prep?.status === 'FROZEN',
  };
}

function formatWhen(iso: string | null | undefined): string {
  if (!iso) return '';
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? iso : d.toLocaleString('en-IN', { dateStyle: 'medium', timeStyle: 'short' });
}

/** Returns of the month prepared step by step and filed on the sandbox portal adapter. */
export function ReturnPrepView() {
  const { period, status, invoiceSettingsHref } = useBooksWorkspace();
  const link = useBooksLink();
  const canExport = useBooksCan('accounts.gst_export');
  const key = periodKeyOf(period);
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const [filing, setFiling] = useState<string | null>(null);
  const applicability = useBooksRead<Applicability>('gst-applicability', canExport && key ? `/api/v1/compliance/applicability?periodKey=${key}` : null);
  const attempts = useBooksRead<FilingAttempt[]>('gst-filings', canExport && key ? `/api/v1/gst/filing?periodKey=${key}` : null);
  const step = useMutation({
    mutationFn: (body: { action: PreparationAction; artifactType: string; parentPreparationId?: string }) =>
      apiFetch('/api/v1/compliance/preparation', { method: 'POST', body: JSON.stringify({ ...body, periodKey: key }) }),
    onSuccess: async (_answer, body) => {
      succeed(`${body.artifactType} preparation updated (${body.action}).`);
      await refresh();
    },
    onError: (error) => fail(errorText(error, 'Preparation action failed')),
  });
  const file = useMutation({
    mutationFn: (artifactType: string) =>
      apiFetch<{ filing: { arn: string } }>('/api/v1/gst/filing', { method: 'POST', body: JSON.stringify({ action: 'submit', periodKey: key, artifactType }) }),
    onMutate: (artifactType) => setFiling(artifactType),
    onSuccess: async (answer, artifactType) => {
      succeed(`${artifactType} filed (sandbox) — ARN ${answer.filing.arn}. Pay any cash liability on the GST portal challan.`);
      await refresh();
    },
    onError: (error) => fail(errorText(error, 'Portal filing failed')),
    onSettled: () => setFiling(null),
  });
  if (!canExport || !key) return null;
  const data = applicability.data;
  const gstinMissing = isGstinSetupMissing(status);
  const autopilot = status.gstAutopilot;
  return (
    <div className="space-y-4" data-testid="gst-return-prep">
      <SectionCard title="Prepare & file GST returns">
        {applicability.isPending ? <p className="text-sm text-muted-foreground">Loading return applicability…</p> : null}
        <div className="space-y-3">
          <div>
            <div className="font-medium">In-app filing (sandbox GSP)</div>
            <p className="text-sm text-muted-foreground">
              Build → review → freeze, then file on the portal adapter. Production GSP credentials can replace the sandbox when your GSP is connected.
            </p>
            {data ? <p className="text-sm">{`Filing: ${data.profile.filingFrequency} · ${data.profile.registrationType}`}</p> : null}
          </div>
          {gstinMissing ? (
            <NoticeBox tone="warning">
              <Link className="underline" href={invoiceSettingsHref}>Add a valid 15-character GSTIN under Invoice settings → Tax invoice before building return drafts.</Link>
            </NoticeBox>
          ) : null}
          {autopilot?.lastRunAt && autopilot.periodKey === key ? (
            <NoticeBox>
              <div>{`Autopilot ran ${formatWhen(autopilot.lastRunAt)}`}</div>
              <div>{`Outcome: ${autopilot.lastOutcome || '—'} · ${(autopilot.actions ?? []).slice(0, 4).join(', ')}`}</div>
              <div>Manual buttons below override automation when you need to re-draft or file again.</div>
              <Link className="underline" href={link('setup', 'gst-autopilot')}>Configure autopilot</Link>
            </NoticeBox>
          ) : null}
          <ul className="divide-y rounded-md border">
            {(data?.applicability ?? []).map((row) => {
              const prep = data?.preparations.find((p) => p.artifactType === row.artifact);
              const b = preparationButtons(row.artifact, prep);
              const parent = data?.preparations.find((p) => p.artifactType === 'GSTR1');
              return (
                <li key={row.artifact} className="flex flex-wrap items-start justify-between gap-3 p-3" data-testid={`prep-${row.artifact}`}>
                  <div className="min-w-0 flex-1 text-sm">
                    <div className="font-medium">
                      {row.artifact}
                      {row.optional ? ' (optional)' : ''}
                      <span className={row.applicable ? 'ml-2 text-xs text-green-700' : 'ml-2 text-xs text-muted-foreground'}>{row.applicable ? 'Applicable' : 'N/A'}</span>
                    </div>
                    <div className="text-muted-foreground">{row.reason}</div>
                    {prep ? (
                      <div>
                        {`Status: ${prep.status}`}
                        {prep.filedAt ? ` · Filed ${formatWhen(prep.filedAt)}` : ''}
                      </div>
                    ) : null}
                    {prep && b.blockers ? <div className="text-red-700">{`${b.blockers} compliance blocker(s) on draft`}</div> : null}
                    {prep?.status === 'FROZEN' && !b.blockers ? <div className="text-green-700">Ready for portal filing</div> : null}
                    {prep?.filedAckJson?.arn ? <div>{`Portal ARN: ${prep.filedAckJson.arn}`}</div> : null}
                    {row.artifact === 'GSTR3B' && prep?.status === 'FROZEN' ? (
                      <div className="text-muted-foreground">
                        After filing, pay any cash liability via GST challan on the portal (Rule 88 settlement is included in the frozen snapshot).
                      </div>
                    ) : null}
                  </div>
                  {row.applicable ? (
                    <div className="flex flex-wrap gap-2">
                      <Button
                        size="sm"
                        variant="outline"
                        disabled={gstinMissing || step.isPending}
                        onClick={() => step.mutate({ action: 'draft', artifactType: row.artifact, ...(row.artifact === 'GSTR1A' && parent ? { parentPreparationId: parent.id } : {}) })}
                      >
                        Build draft
                      </Button>
                      {b.review ? (
                        <Button size="sm" variant="outline" disabled={step.isPending} onClick={() => step.mutate({ action: 'review', artifactType: row.artifact })}>
                          Mark reviewed
                        </Button>
                      ) : null}
                      {b.freeze ? (
                        <Button size="sm" disabled={b.freezeDisabled || step.isPending} onClick={() => step.mutate({ action: 'freeze', artifactType: row.artifact })}>
                          Freeze
                        </Button>
                      ) : null}
                      {b.file ? (
                        <Button size="sm" disabled={b.blockers > 0 || filing !== null} onClick={() => file.mutate(row.artifact)}>
                          {filing === row.artifact ? 'Filing…' : 'File on portal (sandbox)'}
                        </Button>
                      ) : null}
                    </div>
                  ) : null}
                </li>
              );
            })}
          </ul>
        </div>
      </SectionCard>
      <SectionCard title="Recent filing attempts">
        <ul className="space-y-1 text-sm" data-testid="gst-filing-attempts">
          {(Array.isArray(attempts.data) ? attempts.data : []).slice(0, 5).map((a) => (
            <li key={a.id}>
              {[a.requestJson?.artifactType || a.operation, a.status, a.responseJson?.arn ? `ARN ${a.responseJson.arn}` : null, a.errorMessage || null]
                .filter(Boolean)
                .join(' · ')}
            </li>
          ))}
        </ul>
        <p className="mt-2 text-sm text-muted-foreground">
          Reconcile GSTR-2B before filing GSTR-3B. Export from the GST tab requires a frozen preparation when compliance guard is enabled.
        </p>
      </SectionCard>
    </div>
  );
}
