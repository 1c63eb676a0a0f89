'use client';

import Link from 'next/link';
import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { downloadBlob } from '@/customers/reports/downloadBlob';
import { Button } from '@/foundation/ui';
import { NoticeBox, SectionCard, errorText, useBooksFeedback } from '../workspace/BooksShared';
import { periodKeyOf, useBooksCan, useBooksLink, useBooksRead, useBooksWorkspace } from '../workspace/booksContext';
import { useBooksRefresh } from '../workspace/useBooksRefresh';
import { gstReturnFileName, type GstFileFormat } from './gstFiles';
import { GstPreviewCard } from './GstPreviewCard';
import { gstExportFile, gstExportSuccessText, requestGstExport, type GstExportAnswer } from './gstExport';
import { preflightSummary, type PreflightMessage } from './preflight';

interface PreflightAnswer {
  checklist: { code: string; severity: string; message: string; deepLinkRoute?: string | null }[];
  blockers: PreflightMessage[];
  warnings: PreflightMessage[];
}

interface PastExport {
  id: string;
  returnType: string;
  period: string;
  periodKey: string;
  gstin?: string | null;
  exportedAt: string;
}

export const GST_DOWNLOAD_GROUPS = [
  {
    title: 'Primary returns',
    rows: [
      { type: 'GSTR1', label: 'GSTR-1 (Outward sales)' },
      { type: 'GSTR3B', label: 'GSTR-3B (Monthly return)' },
    ],
  },
  {
    title: 'Portal imports & annual',
    rows: [
      { type: 'GSTR1A', label: 'GSTR-1A (Amendment)' },
      { type: 'GSTR2', label: 'GSTR-2 (Inward purchases)' },
      { type: 'GSTR2A', label: 'GSTR-2A (Auto-drafted inward)' },
      { type: 'GSTR2B', label: 'GSTR-2B (ITC statement)' },
      { type: 'GSTR9', label: 'GSTR-9 (Annual return)' },
    ],
  },
] as const;

const FORMATS: { value: GstFileFormat; label: string }[] = [
  { value: 'JSON', label: 'JSON' },
  { value: 'PDF', label: 'PDF' },
  { value: 'XLSX', label: 'Excel' },
];

function when(iso: string): string {
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? iso : d.toLocaleString('en-IN', { dateStyle: 'medium', timeStyle: 'short' });
}

/** Return files for the accountant, each checked before it is made. */
export function ExportView() {
  const { period, status } = useBooksWorkspace();
  const link = useBooksLink();
  const key = periodKeyOf(period);
  const canExport = useBooksCan('accounts.gst_export');
  const guard = status.accountingFlags?.complianceGuardEnabled === true;
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const [formats, setFormats] = useState<Record<string, GstFileFormat>>({});
  const gstr1 = useBooksRead<PreflightAnswer>('gst-preflight-GSTR1', guard && period ? `/api/v1/accounting/compliance/preflight?period=${period}&returnType=GSTR1` : null);
  const gstr3b = useBooksRead<PreflightAnswer>('gst-preflight-GSTR3B', guard && period ? `/api/v1/accounting/compliance/preflight?period=${period}&returnType=GSTR3B` : null);
  const past = useBooksRead<PastExport[]>('gst-exports', period ? `/api/v1/books/gst-returns?period=${period}` : null);
  const preflights: Record<string, PreflightAnswer | undefined> = guard ? { GSTR1: gstr1.data, GSTR3B: gstr3b.data } : {};
  const run = useMutation({
    mutationFn: async ({ type, label, format }: { type: string; label: string; format: GstFileFormat }) => {
      const pre = preflights[type];
      const answer = await requestGstExport(
        { period, returnType: type, format, label, blockers: pre?.blockers ?? [], warnings: pre?.warnings ?? [] },
        {
          send: (body) => apiFetch<GstExportAnswer>('/api/v1/books/gst-returns', { method: 'POST', body: JSON.stringify(body) }),
          confirm: (text) => window.confirm(text),
        },
      );
      return answer ? { answer, format } : null;
    },
    onSuccess: async (result) => {
      if (!result) return;
      const { blob, fileName } = gstExportFile(result.answer, result.format);
      downloadBlob(blob, fileName);
      succeed(gstExportSuccessText(result.answer, result.format));
      await refresh();
    },
    onError: (error) => fail(errorText(error, 'Could not export GST JSON')),
  });
  const again = useMutation({
    mutationFn: (id: string) => apiFetch<GstExportAnswer & { payload: unknown }>(`/api/v1/books/gst-returns/${id}`),
    onSuccess: (answer) => {
      const { blob, fileName } = gstExportFile(answer, 'JSON');
      downloadBlob(blob, fileName);
    },
    onError: (error) => fail(errorText(error, 'Could not download GST JSON')),
  });
  const checklist = [...(gstr1.data?.checklist ?? []), ...(gstr3b.data?.checklist ?? [])];
  const pastList = Array.isArray(past.data) ? past.data : [];
  return (
    <div className="space-y-4" data-testid="gst-export">
      <GstPreviewCard />
      <SectionCard
        title="Download GSTR files"
        description={
          <>
            Pick a return type and format, then download. Portal filing is separate — use <Link className="underline" href={link('gst', 'return-prep')}>Return prep</Link>.
          </>
        }
      >
        <NoticeBox tone="warning" title="Books draft — verify before live filing">
          GSTR-3B here is computed from your books. Freeze the return in Return prep to file via sandbox GSP, or export JSON for your CA to verify before live portal upload.
        </NoticeBox>
        {guard ? (
          <div className="mt-3 rounded-md border p-3 text-sm" data-testid="gst-preflight">
            <div className="font-medium">Pre-flight compliance check</div>
            {gstr1.isPending || gstr3b.isPending ? (
              <p className="text-muted-foreground">Running pre-flight checks…</p>
            ) : checklist.length ? (
              <ul className="mt-1 space-y-1">
                {checklist.map((item, i) => (
                  <li key={`${item.code}-${i}`} className={item.severity === 'BLOCKER' ? 'text-red-700' : 'text-amber-700'}>
                    {`[${item.severity}] ${item.message}`}
                    {item.deepLinkRoute ? (
                      <Link className="ml-2 underline" href={item.deepLinkRoute}>Fix</Link>
                    ) : null}
                  </li>
                ))}
              </ul>
            ) : (
              <p className="text-green-700">GSTR-1 and GSTR-3B pre-flight clear — no blockers or warnings.</p>
            )}
          </div>
        ) : null}
        <div className="mt-3 overflow-x-auto">
          <table className="w-full min-w-[560px] text-sm">
            <thead className="text-left text-xs text-muted-foreground">
              <tr>
                <th className="p-2">Return type</th>
                <th className="p-2">Format</th>
                <th className="p-2 text-right">Action</th>
              </tr>
            </thead>
            {GST_DOWNLOAD_GROUPS.map((group) => (
              <tbody key={group.title}>
                <tr>
                  <td colSpan={3} className="bg-muted/40 p-2 text-xs font-semibold uppercase tracking-wide">{group.title}</td>
                </tr>
                {group.rows.map((row) => {
                  const pre = preflights[row.type];
                  const summary = pre ? preflightSummary(pre.blockers.length, pre.warnings.length) : '';
                  const last = pastList.find((e) => e.returnType === row.type);
                  const format = formats[row.type] ?? 'JSON';
                  return (
                    <tr key={row.type} className="border-t" data-testid={`gst-download-${row.type}`}>
                      <td className="p-2">
                        <div>{row.label}</div>
                        {last ? <div className="text-xs text-muted-foreground">{`Exported ${when(last.exportedAt)}`}</div> : null}
                        {pre ? (
                          <div className={summary ? 'text-xs text-amber-700' : 'text-xs text-green-700'}>
                            {summary ? `${summary} — review before portal filing` : 'Pre-flight clear'}
                          </div>
                        ) : null}
                      </td>
                      <td className="p-2">
                        <select
                          aria-label={`Format for ${row.label}`}
                          className="rounded-md border bg-background px-2 py-1"
                          value={format}
                          onChange={(e) => setFormats((f) => ({ ...f, [row.type]: e.target.value as GstFileFormat }))}
                        >
                          {FORMATS.map((f) => (
                            <option key={f.value} value={f.value}>{f.label}</option>
                          ))}
                        </select>
                      </td>
                      <td className="p-2 text-right">
                        <Button size="sm" disabled={!canExport || !period || run.isPending} onClick={() => run.mutate({ type: row.type, label: row.label, format })}>
                          Download
                        </Button>
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            ))}
          </table>
        </div>
      </SectionCard>
      <SectionCard title="Recent exports">
        <ul className="space-y-1 text-sm" data-testid="gst-recent-exports">
          {pastList.map((e) => (
            <li key={e.id} className="flex flex-wrap items-center justify-between gap-2">
              <span>{`${e.returnType} · ${e.period} · ${when(e.exportedAt)}`}</span>
              <Button size="sm" variant="outline" disabled={again.isPending} onClick={() => again.mutate(e.id)} title={gstReturnFileName(e.returnType, e.gstin, e.period)}>
                Download
              </Button>
            </li>
          ))}
        </ul>
        <p className="mt-2 text-xs text-muted-foreground">{`Period key: ${key}`}</p>
      </SectionCard>
    </div>
  );
}
