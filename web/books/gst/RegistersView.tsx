'use client';

import Link from 'next/link';
import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { Button } from '@/foundation/ui';
import { NoticeBox, SectionCard, errorText, money, useBooksFeedback } from '../workspace/BooksShared';
import { useBooksRefresh } from '../workspace/useBooksRefresh';
import { periodKeyOf, useBooksLink, useBooksRead, useBooksWorkspace } from '../workspace/booksContext';
import { saveCsv } from '../workspace/booksFiles';
import { gstSummaryCsvFileName } from './gstFiles';
import { GST_SUMMARY_CSV_HEADER, gstSummaryCells, gstSummaryCsvRows, gstSummaryIsEmpty, type GstSummary } from './gstSummary';

interface FullRegister {
  summary: {
    documentCount: number;
    outwardTaxablePaise: string;
    inwardTaxablePaise: string;
    liability: { IGST: string; CGST: string; SGST: string };
    itcAvailable: { IGST: string; CGST: string; SGST: string };
    dataSource?: string;
  };
}

interface Settlement {
  summary: { eligibleItc: string };
  cashRequiredPaise: { IGST: string; CGST: string; SGST: string };
}

/** "December 2026" for "2026-12". */
export function monthLabel(periodKey: string): string {
  const [y, m] = periodKey.split('-').map(Number);
  if (!y || !m) return periodKey;
  return new Date(Date.UTC(y, m - 1, 15)).toLocaleDateString('en-IN', { month: 'long', year: 'numeric', timeZone: 'UTC' });
}

/** The GST summary of a return: its rows, printable and saved as a spreadsheet. */
export function GstSummaryTable({ summary, gstin }: { summary: GstSummary; gstin?: string | null }) {
  const label = monthLabel(summary.periodKey);
  const title = summary.returnType === 'GSTR1' ? 'GSTR-1 GST Summary' : 'GSTR-2 GST Summary';
  return (
    <div className="space-y-3" data-testid="gst-summary">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <div className="font-semibold">GST Summary</div>
          <div className="text-sm">{title}</div>
          <div className="text-xs text-muted-foreground">{`Period ${label}${gstin ? ` · GSTIN ${gstin}` : ''}`}</div>
        </div>
        <div className="flex gap-2 print:hidden">
          <Button size="sm" variant="outline" onClick={() => window.print()}>Print</Button>
          <Button size="sm" variant="outline" onClick={() => saveCsv(gstSummaryCsvFileName(summary.returnType, summary.periodKey), gstSummaryCsvRows(summary))}>
            Excel
          </Button>
        </div>
      </div>
      {summary.meta?.dataSource === 'shop_invoices' ? (
        <NoticeBox tone="warning">
          {`Built from shop tax invoices — tax register has ${summary.meta.taxDocumentCount ?? 0} document(s) for this period. Sync the register in Reconciliation → Integration to align books and GSTR tables.`}
        </NoticeBox>
      ) : null}
      {gstSummaryIsEmpty(summary) ? (
        <div className="rounded-md border border-dashed p-6 text-center">
          <div className="font-medium">No taxable activity in this period</div>
          <p className="mt-1 text-sm text-muted-foreground">{`Create tax invoices in Shop (sales or purchases) for ${label}, or pick another month from the period selector above.`}</p>
        </div>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full min-w-[760px] text-sm">
            <thead className="text-left text-xs text-muted-foreground">
              <tr>
                {GST_SUMMARY_CSV_HEADER.map((h, i) => (
                  <th key={h} className={i === 0 ? 'p-2' : 'p-2 text-right'}>{h}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {summary.rows.map((row) => (
                <tr key={row.id} className={row.id === 'total' ? 'border-t-2 font-semibold' : 'border-t'}>
                  {gstSummaryCells(row).map((cell, i) => (
                    <td key={i} className={i === 0 ? 'p-2' : 'p-2 text-right tabular-nums'} style={i === 0 ? { paddingLeft: `${0.5 + (row.indent ?? 0)}rem` } : undefined}>
                      {cell}
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}

const TABS = [
  { id: 'gstr1-summary', label: 'GSTR-1 (Outward)', name: 'GSTR-1' },
  { id: 'gstr2-summary', label: 'GSTR-2 (Inward)', name: 'GSTR-2' },
] as const;

/** The month's outward and inward registers, their totals and the settlement of input credit. */
export function RegistersView() {
  const { period, status } = useBooksWorkspace();
  const link = useBooksLink();
  const key = periodKeyOf(period);
  const [tab, setTab] = useState<(typeof TABS)[number]['id']>('gstr1-summary');
  const current = TABS.find((t) => t.id === tab) ?? TABS[0];
  const summary = useBooksRead<GstSummary>(`gst-${tab}`, key ? `/api/v1/gst/registers?periodKey=${key}&register=${tab}` : null);
  const full = useBooksRead<FullRegister>('gst-full', key ? `/api/v1/gst/registers?periodKey=${key}&register=full` : null);
  const settlement = useBooksRead<Settlement>('gst-settlement', key ? `/api/v1/gst/settlement?periodKey=${key}` : null);
  const s = full.data?.summary;
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const sync = useMutation({
    mutationFn: () => apiFetch<{ salesSynced: number; purchasesSynced: number }>('/api/v1/accounting/integration', { method: 'POST', body: JSON.stringify({ action: 'sync' }) }),
    onSuccess: async (a) => {
      succeed(`Tax register synced — ${a.salesSynced} sales, ${a.purchasesSynced} purchases linked.`);
      await refresh();
    },
    onError: (error) => fail(errorText(error, 'Could not sync tax register')),
  });
  const noActivity = summary.data ? gstSummaryIsEmpty(summary.data) : false;
  return (
    <div className="space-y-4">
      <SectionCard
        title="GST registers"
        description={
          <>
            Register summaries for the filing period: GSTR-1 (outward supplies, sales) and GSTR-2 (inward supplies, purchases). Net liability and GSTR-3B export live on{' '}
            <Link className="underline" href={link('gst', 'export')}>Export</Link> and <Link className="underline" href={link('gst', 'return-prep')}>Return prep</Link>.
          </>
        }
      >
        <div className="mb-3 flex flex-wrap items-center gap-2">
          <Button size="sm" variant="outline" disabled={sync.isPending} onClick={() => sync.mutate()}>Sync tax register</Button>
        </div>
        {noActivity ? (
          <NoticeBox title={`No invoices found for ${key}`}>
            Post shop tax bills to the ledger, then click Sync tax register. If you already have sales this month, try syncing first — the summary reads from the tax register when available.
          </NoticeBox>
        ) : null}
        <div className="my-3 flex gap-2" role="tablist">
          {TABS.map((t) => (
            <Button key={t.id} size="sm" role="tab" aria-selected={tab === t.id} variant={tab === t.id ? 'default' : 'outline'} onClick={() => setTab(t.id)}>
              {t.label}
            </Button>
          ))}
        </div>
        {summary.isPending && key ? (
          <p className="text-sm text-muted-foreground">{`Loading ${current.name} summary…`}</p>
        ) : summary.isError ? (
          <p className="text-sm text-red-700">{`Could not load ${current.name} summary.`}</p>
        ) : summary.data ? (
          <GstSummaryTable summary={summary.data} gstin={status.gstin} />
        ) : (
          <p className="text-sm text-muted-foreground">{`No ${current.name} data for this period.`}</p>
        )}
      </SectionCard>
      {s ? (
        <SectionCard title={`Register totals · ${key}`}>
          {s.dataSource === 'shop_invoices' ? <p className="mb-2 text-sm text-amber-700">Totals from shop invoices (tax register empty for this period).</p> : null}
          <dl className="grid gap-1 text-sm sm:grid-cols-2" data-testid="gst-register-totals">
            <div>Tax documents: <span className="tabular-nums">{s.documentCount}</span></div>
            <div>Outward taxable: <span className="tabular-nums">{money(s.outwardTaxablePaise)}</span></div>
            <div>Inward taxable: <span className="tabular-nums">{money(s.inwardTaxablePaise)}</span></div>
            <div>
              Output tax (IGST / CGST / SGST) <span className="tabular-nums">{`${money(s.liability.IGST)} / ${money(s.liability.CGST)} / ${money(s.liability.SGST)}`}</span>
            </div>
            <div>
              Eligible ITC <span className="tabular-nums">{`${money(s.itcAvailable.IGST)} / ${money(s.itcAvailable.CGST)} / ${money(s.itcAvailable.SGST)}`}</span>
            </div>
          </dl>
        </SectionCard>
      ) : null}
      <SectionCard title="Rule 88 settlement preview">
        {settlement.isPending && key ? (
          <p className="text-sm text-muted-foreground">Loading settlement preview…</p>
        ) : settlement.data ? (
          <div className="space-y-1 text-sm" data-testid="gst-settlement">
            <div>Eligible ITC: <span className="tabular-nums">{money(settlement.data.summary.eligibleItc)}</span></div>
            <div className="font-medium">Cash required after ITC offset</div>
            <div className="tabular-nums">{`IGST ${money(settlement.data.cashRequiredPaise.IGST)} · CGST ${money(settlement.data.cashRequiredPaise.CGST)} · SGST ${money(settlement.data.cashRequiredPaise.SGST)}`}</div>
          </div>
        ) : (
          <p className="text-sm text-muted-foreground">Settlement preview unavailable.</p>
        )}
      </SectionCard>
    </div>
  );
}
