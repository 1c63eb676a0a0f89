'use client';

import Link from 'next/link';
import { useState } from 'react';
import { Button } from '@/foundation/ui';
import { SectionCard } from '../workspace/BooksShared';
import { periodKeyOf, useBooksLink, useBooksRead, useBooksWorkspace } from '../workspace/booksContext';
import { GstSummaryTable, monthLabel } from './RegistersView';
import type { GstSummary } from './gstSummary';

export const GST_PREVIEW_TABS = [
  { type: 'GSTR1', label: 'GSTR-1' },
  { type: 'GSTR2', label: 'GSTR-2' },
  { type: 'GSTR3B', label: 'GSTR-3B' },
  { type: 'GSTR1A', label: 'GSTR-1A' },
  { type: 'GSTR2A', label: 'GSTR-2A' },
  { type: 'GSTR2B', label: 'GSTR-2B' },
  { type: 'GSTR9', label: 'GSTR-9' },
] as const;

export interface GstPreviewDocument {
  title: string;
  subtitle?: string | null;
  sections: {
    id: string;
    title: string;
    columns: { key: string; label: string }[];
    rows: { id: string; cells: Record<string, string | number | null>; indent?: number }[];
  }[];
}

export interface GstPreviewAnswer {
  kind: string;
  summary?: GstSummary | null;
  gstin?: string | null;
  view?: GstPreviewDocument | null;
  note?: string | null;
}

/** A return as it would be filed, on screen, before any file is made. */
export function GstPreviewCard() {
  const { period } = useBooksWorkspace();
  const periodLabel = monthLabel(periodKeyOf(period));
  const link = useBooksLink();
  const [type, setType] = useState<string>('GSTR1');
  const preview = useBooksRead<GstPreviewAnswer>(
    `gst-preview-${type}`,
    period ? `/api/v1/gst/previews?period=${period}&returnType=${type}` : null,
    true,
    30_000,
  );
  const answer = preview.data;
  return (
    <SectionCard title="GSTR preview" description={`Review every return type for ${periodLabel} on screen before downloading files for your CA.`}>
      <div className="mb-3 flex flex-wrap gap-2" role="tablist">
        {GST_PREVIEW_TABS.map((t) => (
          <Button key={t.type} size="sm" role="tab" aria-selected={type === t.type} variant={type === t.type ? 'default' : 'outline'} onClick={() => setType(t.type)}>
            {t.label}
          </Button>
        ))}
      </div>
      <div data-testid="gst-preview">
        {preview.isPending && period ? (
          <p className="text-sm text-muted-foreground">{`Loading ${type} preview…`}</p>
        ) : preview.isError ? (
          <p className="text-sm text-red-700">
            {`Could not load ${type} preview. Confirm GSTIN in Invoice settings and that shop purchase columns are synced (refresh the page). `}
            <Link className="underline" href={link('gst', 'registers')}>Open Registers</Link>
            {' to sync the tax register.'}
          </p>
        ) : answer?.kind === 'summary' && answer.summary ? (
          <GstSummaryTable summary={answer.summary} gstin={answer.gstin} />
        ) : answer?.view ? (
          <PreviewDocument view={answer.view} note={answer.note} inputLink={link('accounts', 'input-reconciliation')} />
        ) : (
          <p className="text-sm text-muted-foreground">No preview data for this period.</p>
        )}
      </div>
    </SectionCard>
  );
}

function PreviewDocument({ view, note, inputLink }: { view: GstPreviewDocument; note?: string | null; inputLink: string }) {
  return (
    <div className="space-y-3">
      {note ? (
        <p className="text-sm text-muted-foreground">
          {note}{' '}
          <Link className="underline" href={inputLink}>Go to GSTR-2B import</Link>
        </p>
      ) : null}
      <div>
        <div className="font-semibold">{view.title}</div>
        {view.subtitle ? <div className="text-xs text-muted-foreground">{view.subtitle}</div> : null}
      </div>
      {view.sections.map((section) => (
        <div key={section.id} data-testid={`gst-preview-section-${section.id}`}>
          <div className="mb-1 text-sm font-medium">{section.title}</div>
          {section.rows.length === 0 ? (
            <p className="text-sm text-muted-foreground">No rows in this preview.</p>
          ) : (
            <div className="overflow-x-auto">
              <table className="w-full text-sm">
                <thead className="text-left text-xs text-muted-foreground">
                  <tr>
                    {section.columns.map((c, i) => (
                      <th key={c.key} className={i === 0 ? 'p-2' : 'p-2 text-right'}>{c.label}</th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {section.rows.map((row) => (
                    <tr key={row.id} className="border-t">
                      {section.columns.map((c, i) => (
                        <td
                          key={c.key}
                          className={i === 0 ? 'p-2' : 'p-2 text-right tabular-nums'}
                          style={i === 0 && row.indent ? { paddingLeft: `${0.5 + row.indent}rem` } : undefined}
                        >
                          {row.cells[c.key] ?? ''}
                        </td>
                      ))}
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </div>
      ))}
    </div>
  );
}
