'use client';

import { useState } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { apiFetch, apiFetchBlob, queryKeys } from '@/foundation/api';
import { downloadBlob } from '@/customers/reports/downloadBlob';
import { Button, Input, Label } from '@/foundation/ui';
import { SectionCard, errorText, useBooksFeedback } from '../workspace/BooksShared';
import { periodKeyOf, useBooksCan, useBooksRead, useBooksWorkspace } from '../workspace/booksContext';
import { formatBooksDate } from '../workspace/dayBook';
import {
  EXPORT_FORMATS,
  EXPORT_REPORT_TYPES,
  EXPORT_TEMPLATES,
  exportCodeField,
  exportDownloadable,
  exportJobStatusLine,
  exportJobTitle,
  exportPeriodLine,
  exportQueuedText,
  exportRequest,
  exportRetentionExpired,
  type ExportJob,
} from './exportJobs';

const selectClass = 'h-9 w-full rounded-md border bg-background px-2 text-sm';

async function downloadJob(job: ExportJob): Promise<void> {
  const blob = await apiFetchBlob(`/api/v1/exports?download=${encodeURIComponent(job.id)}`);
  downloadBlob(blob, job.fileName || `export-${job.id}`);
}

function ExportJobRow({ job, nowMs }: { job: ExportJob; nowMs: number }) {
  const { fail } = useBooksFeedback();
  const [busy, setBusy] = useState(false);
  const expired = exportRetentionExpired(job, nowMs);
  const download = async () => {
    setBusy(true);
    try {
      await downloadJob(job);
    } catch {
      fail('Download failed');
    } finally {
      setBusy(false);
    }
  };
  return (
    <li className="flex flex-wrap items-start justify-between gap-3 border-b py-3 last:border-b-0" data-testid="export-job">
      <div className="min-w-0 space-y-0.5 text-sm">
        <div className="font-medium">{exportJobTitle(job)}</div>
        <div className="text-muted-foreground">{exportJobStatusLine(job)}</div>
        {job.checksum ? <div className="font-mono text-xs text-muted-foreground">{`SHA-256: ${job.checksum.slice(0, 16)}…`}</div> : null}
        {job.errorMessage ? <div className="text-red-700">{job.errorMessage}</div> : null}
        {job.retentionUntil ? (
          <div className="text-xs text-muted-foreground">{expired ? 'Retention expired' : `Retained until ${formatBooksDate(job.retentionUntil)}`}</div>
        ) : null}
      </div>
      {exportDownloadable(job, nowMs) ? (
        <Button size="sm" variant="outline" disabled={busy} onClick={() => void download()}>Download</Button>
      ) : null}
    </li>
  );
}

/** Export jobs (setup): queue a report file and list the jobs with their checksums. */
export function ExportJobsView() {
  const canExport = useBooksCan('report.export');
  const { orgId, period } = useBooksWorkspace();
  const { succeed, fail } = useBooksFeedback();
  const client = useQueryClient();
  const jobs = useBooksRead<ExportJob[]>('exports', canExport ? '/api/v1/exports' : null, false);
  const [exportType, setExportType] = useState('TRIAL_BALANCE');
  const [format, setFormat] = useState<string>('PDF');
  const [templateId, setTemplateId] = useState('STANDARD');
  const [code, setCode] = useState('');
  // Retention is read against the time the view opened; a job does not expire while it is read.
  const [nowMs] = useState(() => Date.now());
  const periods = { gstPeriod: period, periodKey: periodKeyOf(period) };
  const queue = useMutation({
    mutationFn: (body: object) => apiFetch<ExportJob>('/api/v1/exports', { method: 'POST', body: JSON.stringify(body) }),
    onSuccess: async (job) => {
      const said = exportQueuedText(job);
      if (said.ok) succeed(said.text);
      else fail(said.text);
      await client.invalidateQueries({ queryKey: [...queryKeys.modules.books.all(orgId), 'exports'] });
    },
    onError: (error) => fail(errorText(error, 'Export failed')),
  });
  if (!canExport)
    return (
      <SectionCard
        title="Export permission required"
        description="Ask an owner to grant report.export to queue PDF, CSV, XLSX, and JSON exports."
      />
    );
  const codeField = exportCodeField(exportType);
  const generate = () => {
    const request = exportRequest({ exportType, format, templateId, code }, periods);
    if ('error' in request) return fail(request.error);
    queue.mutate(request.body);
  };
  return (
    <div className="space-y-4">
      <SectionCard title="Queue export" description="Generate books and GST reports asynchronously with SHA-256 checksums and 365-day retention">
        <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
          <div className="space-y-1">
            <Label htmlFor="export-type">Report</Label>
            <select id="export-type" className={selectClass} value={exportType} onChange={(e) => setExportType(e.target.value)}>
              {EXPORT_REPORT_TYPES.map((t) => (
                <option key={t.value} value={t.value}>{t.label}</option>
              ))}
            </select>
          </div>
          <div className="space-y-1">
            <Label htmlFor="export-format">Format</Label>
            <select id="export-format" className={selectClass} value={format} onChange={(e) => setFormat(e.target.value)}>
              {EXPORT_FORMATS.map((f) => (
                <option key={f} value={f}>{f}</option>
              ))}
            </select>
          </div>
          <div className="space-y-1">
            <Label htmlFor="export-template">Template</Label>
            <select id="export-template" className={selectClass} value={templateId} onChange={(e) => setTemplateId(e.target.value)}>
              {EXPORT_TEMPLATES.map((t) => (
                <option key={t.value} value={t.value}>{t.label}</option>
              ))}
            </select>
          </div>
          {codeField ? (
            <div className="space-y-1">
              <Label htmlFor="export-code">{codeField.label}</Label>
              <Input id="export-code" className="h-9" placeholder={codeField.placeholder} value={code} onChange={(e) => setCode(e.target.value.toUpperCase())} />
            </div>
          ) : null}
        </div>
        <div className="mt-3 flex flex-wrap items-center gap-3">
          <Button size="sm" disabled={queue.isPending} onClick={generate}>{queue.isPending ? 'Generating…' : 'Generate export'}</Button>
          <p className="text-xs text-muted-foreground">{exportPeriodLine(periods)}</p>
        </div>
      </SectionCard>
      <SectionCard title="Export queue" description="Recent jobs with checksum verification metadata">
        {jobs.isPending ? (
          <p className="text-sm text-muted-foreground">Loading export jobs…</p>
        ) : jobs.isError ? (
          <p className="text-sm text-red-700">{errorText(jobs.error, 'Could not load export jobs')}</p>
        ) : (jobs.data ?? []).length === 0 ? (
          <p className="text-sm text-muted-foreground">No export jobs yet.</p>
        ) : (
          <ul>
            {(jobs.data ?? []).map((job) => (
              <ExportJobRow key={job.id} job={job} nowMs={nowMs} />
            ))}
          </ul>
        )}
      </SectionCard>
    </div>
  );
}
