'use client';

import Link from 'next/link';
import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { useShopPath } from '@/foundation/shell';
import { Button, Label, Textarea } from '@/foundation/ui';
import { NoticeBox, SectionCard, SimpleTable, StatusTiles, errorText, money, useBooksFeedback } from '../workspace/BooksShared';
import { periodKeyOf, useBooksCan, useBooksRead, useBooksWorkspace } from '../workspace/booksContext';
import { useBooksRefresh } from '../workspace/useBooksRefresh';
import { PURCHASE_MATCH_MODES, purchaseMatchLinks, reconciliationIssueCells, type ReconciliationIssue } from './reconciliation';

interface Finding {
  id: string;
  kind?: string;
  severity: string;
  message: string;
  remediation?: string | null;
  deepLinkRoute?: string | null;
}

const ACKNOWLEDGEABLE = new Set(['WARNING', 'HUMAN_ERROR_LIKELY', 'INFO']);

/** The month's open compliance findings and the organisation's counts, read before any filing. */
export function TrustDashboard() {
  const { period, status } = useBooksWorkspace();
  const key = periodKeyOf(period);
  const canExport = useBooksCan('accounts.gst_export');
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const findings = useBooksRead<Finding[]>('compliance-findings', key ? `/api/v1/accounting/compliance/findings?periodKey=${key}` : null);
  const acknowledge = useMutation({
    mutationFn: (body: { findingId: string; reason: string }) =>
      apiFetch('/api/v1/accounting/compliance/findings', { method: 'POST', body: JSON.stringify({ action: 'acknowledge', ...body }) }),
    onSuccess: async () => {
      succeed('Finding acknowledged.');
      await refresh();
    },
    onError: (error) => fail(errorText(error, 'Could not acknowledge finding')),
  });
  const trust = status.complianceTrust;
  const counts = Object.entries(trust?.compliance ?? {}).filter(([, n]) => typeof n === 'number');
  const list = Array.isArray(findings.data) ? findings.data : [];
  const ask = (id: string) => {
    const reason = window.prompt('Reason for acknowledging this finding:');
    if (reason && reason.trim()) acknowledge.mutate({ findingId: id, reason: reason.trim() });
  };
  return (
    <SectionCard title="Pre-filing trust dashboard">
      <div className="space-y-2 text-sm" data-testid="trust-dashboard">
        {trust ? (
          <div className="flex flex-wrap gap-3">
            {counts.map(([kind, n]) => (
              <span key={kind}>{`${kind}: ${String(n)}`}</span>
            ))}
            <span>{`Audit open: ${trust.auditOpen ?? 0}`}</span>
          </div>
        ) : (
          <p className="text-muted-foreground">No compliance findings recorded yet.</p>
        )}
        {list.length ? (
          <ul className="space-y-2">
            {list.map((f) => (
              <li key={f.id} className="rounded-md border p-2">
                <div className={f.severity === 'BLOCKER' ? 'text-red-700' : 'text-amber-700'}>{`[${f.severity}] ${f.message}`}</div>
                {f.remediation ? <div className="text-muted-foreground">{f.remediation}</div> : null}
                <div className="mt-1 flex gap-3">
                  {f.deepLinkRoute ? <Link className="underline" href={f.deepLinkRoute}>Open related screen</Link> : null}
                  {canExport && ACKNOWLEDGEABLE.has(f.severity) ? (
                    <button type="button" className="underline" onClick={() => ask(f.id)}>Acknowledge</button>
                  ) : null}
                </div>
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-muted-foreground">No open findings for this period.</p>
        )}
        <p className="text-xs text-muted-foreground">
          {status.accountingFlags?.newPostingCoordinator
            ? 'Append-only posting coordinator is enabled for this organization.'
            : 'Legacy journal posting is active. Enable the posting coordinator per org when ready for append-only books.'}
        </p>
      </div>
    </SectionCard>
  );
}

interface IntegrationReport {
  journalCount: number;
  taxDocumentCount: number;
  openItemCount: number;
  salesWithoutTaxDoc: number;
  purchasesWithoutTaxDoc: number;
  unpostedSources: { unpostedSales: number; unpostedPurchases: number; unpostedExpenses: number };
}

/** The books against the tax layer: what each holds, and what one has that the other lacks. */
export function ShadowReport() {
  const canCoa = useBooksCan('accounts.manage_coa');
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const report = useBooksRead<IntegrationReport>('integration-report', '/api/v1/accounting/integration', false);
  const backfill = useMutation({
    mutationFn: () =>
      apiFetch<{ salesSynced: number; purchasesSynced: number; partiesBridged: number; errors?: string[] }>('/api/v1/accounting/integration', {
        method: 'POST',
        body: JSON.stringify({ action: 'backfill' }),
      }),
    onSuccess: async (a) => {
      if (a.errors?.length) fail(`Some rows failed backfill: ${a.errors.slice(0, 3).join('; ')}`);
      else succeed(`Backfill complete: ${a.salesSynced} sales, ${a.purchasesSynced} purchases synced; ${a.partiesBridged} parties bridged.`);
      await refresh();
    },
    onError: (error) => fail(errorText(error, 'Backfill failed')),
  });
  const r = report.data;
  return (
    <SectionCard
      title="Books ↔ tax layer shadow report"
      actions={canCoa ? <Button size="sm" variant="outline" disabled={backfill.isPending} onClick={() => backfill.mutate()}>Backfill tax docs & parties</Button> : null}
    >
      {report.isPending ? (
        <p className="text-sm text-muted-foreground">Loading integration report...</p>
      ) : !r ? (
        <p className="text-sm text-red-700">Could not load integration report.</p>
      ) : (
        <dl className="grid gap-1 text-sm sm:grid-cols-2" data-testid="shadow-report">
          <div>Posted journals: {r.journalCount}</div>
          <div>Tax documents: {r.taxDocumentCount}</div>
          <div>Open items (AR/AP): {r.openItemCount}</div>
          <div className={r.salesWithoutTaxDoc > 0 ? 'text-amber-700' : undefined}>TAX sales missing tax document: {r.salesWithoutTaxDoc}</div>
          <div className={r.purchasesWithoutTaxDoc > 0 ? 'text-amber-700' : undefined}>Purchases missing tax document: {r.purchasesWithoutTaxDoc}</div>
          <div>{`Unposted sources — sales: ${r.unpostedSources.unpostedSales}, purchases: ${r.unpostedSources.unpostedPurchases}, expenses: ${r.unpostedSources.unpostedExpenses}`}</div>
        </dl>
      )}
    </SectionCard>
  );
}

interface ImportRow {
  id: string;
  sourceKind: string;
  recordCount: number;
  fileName: string;
  importedAt: string;
}

interface IssuesAnswer {
  run: { summaryJson: { matched: number; mismatch: number; missingInBooks: number; missingExternal: number; total?: number } } | null;
  issues: ReconciliationIssue[];
}

function when(iso: string): string {
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? iso : d.toLocaleString('en-IN', { dateStyle: 'medium', timeStyle: 'short' });
}

/** The purchase register against the portal's GSTR-2B list, before input credit is claimed. */
export function InputReconciliationView() {
  const { period } = useBooksWorkspace();
  const key = periodKeyOf(period);
  const canReconcile = useBooksCan('accounts.reconciliation');
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const [gstr2b, setGstr2b] = useState('');
  const [ims, setIms] = useState('');
  const imports = useBooksRead<ImportRow[]>('gstr2b-imports', key ? `/api/v1/reconciliation/gstr2b?periodKey=${key}` : null);
  const runs = useBooksRead<{ summaryJson: { matched: number; total: number; issues: number } }[]>(
    'gstr2b-runs',
    key ? `/api/v1/reconciliation/gstr2b?view=verification-runs&periodKey=${key}` : null,
  );
  const issues = useBooksRead<IssuesAnswer>('gstr2b-issues', key ? `/api/v1/reconciliation/gstr2b?view=issues&periodKey=${key}` : null);
  const importFile = useMutation({
    mutationFn: async ({ kind, text }: { kind: 'gstr2b' | 'ims'; text: string }) => {
      const json: unknown = JSON.parse(text);
      return apiFetch<{ recordCount: number }>('/api/v1/reconciliation/gstr2b', {
        method: 'POST',
        body: JSON.stringify({ action: `import-${kind}`, periodKey: key, fileName: kind === 'ims' ? 'ims-upload.json' : 'gstr2b-upload.json', json }),
      });
    },
    onSuccess: async (answer, { kind }) => {
      succeed(kind === 'ims' ? `IMS imported: ${answer.recordCount} invoice(s).` : `GSTR-2B imported: ${answer.recordCount} B2B invoice(s).`);
      await refresh();
    },
    onError: (error, { kind }) => fail(errorText(error, kind === 'ims' ? 'IMS import failed' : 'GSTR-2B import failed')),
  });
  const verify = useMutation({
    mutationFn: () => apiFetch('/api/v1/reconciliation/gstr2b', { method: 'POST', body: JSON.stringify({ action: 'verify', periodKey: key }) }),
    onSuccess: async () => {
      succeed('Books ↔ GSTR-2B verification complete.');
      await refresh();
    },
    onError: (error) => fail(errorText(error, 'Verification failed')),
  });
  if (!key) {
    return <SectionCard title="Select a GST period" description="Use the month picker above to reconcile input tax for that period." />;
  }
  const latest = Array.isArray(runs.data) ? runs.data[0] : undefined;
  const issueList = issues.data?.issues ?? [];
  const summary = issues.data?.run?.summaryJson;
  return (
    <div className="space-y-4" data-testid="input-reconciliation">
      <SectionCard title="Input tax reconciliation (GSTR-2B)" description="Compare your purchase register in books with the GST portal B2B statement before claiming input tax credit.">
        <StatusTiles
          tiles={[
            { label: 'Matched', value: latest ? `${latest.summaryJson.matched} / ${latest.summaryJson.total}` : '—' },
            { label: 'Issues', value: latest ? String(latest.summaryJson.issues) : '—', tone: latest && latest.summaryJson.issues > 0 ? 'warning' : 'plain' },
          ]}
        />
      </SectionCard>
      <SectionCard title="Import portal data">
        <ul className="mb-3 space-y-1 text-sm" data-testid="gstr2b-imports">
          {(Array.isArray(imports.data) ? imports.data : []).map((i) => (
            <li key={i.id}>{`${i.sourceKind}: ${i.fileName} (${i.recordCount} rows) · ${when(i.importedAt)}`}</li>
          ))}
          {Array.isArray(imports.data) && imports.data.length === 0 ? <li className="text-muted-foreground">No GSTR-2B import for this period yet.</li> : null}
        </ul>
        {canReconcile ? (
          <div className="grid gap-3 md:grid-cols-2">
            <div>
              <Label htmlFor="gstr2b-json">GSTR-2B JSON</Label>
              <Textarea id="gstr2b-json" rows={5} placeholder="Paste JSON exported from GST portal" value={gstr2b} onChange={(e) => setGstr2b(e.target.value)} />
              <Button className="mt-2" size="sm" disabled={!gstr2b.trim() || importFile.isPending} onClick={() => importFile.mutate({ kind: 'gstr2b', text: gstr2b })}>
                Import GSTR-2B
              </Button>
            </div>
            <div>
              <Label htmlFor="ims-json">IMS JSON (optional)</Label>
              <Textarea id="ims-json" rows={5} value={ims} onChange={(e) => setIms(e.target.value)} />
              <Button className="mt-2" size="sm" variant="outline" disabled={!ims.trim() || importFile.isPending} onClick={() => importFile.mutate({ kind: 'ims', text: ims })}>
                Import IMS
              </Button>
            </div>
            <div className="md:col-span-2">
              <Button size="sm" disabled={verify.isPending} onClick={() => verify.mutate()}>
                {verify.isPending ? 'Verifying…' : 'Run books ↔ GSTR-2B verification'}
              </Button>
            </div>
          </div>
        ) : null}
      </SectionCard>
      <SectionCard title="Open issues" description="Fix mismatches before filing GSTR-3B and claiming ITC.">
        {issues.isPending ? (
          <p className="text-sm text-muted-foreground">Loading issues…</p>
        ) : issueList.length ? (
          <SimpleTable
            columns={[
              { key: 'party', header: 'Invoice / party' },
              { key: 'tax', header: 'Tax (books/2B row)', align: 'right' },
              { key: 'status', header: 'Status' },
              { key: 'action', header: 'What to do' },
            ]}
            rows={issueList.map((issue) => ({ key: issue.id, cells: reconciliationIssueCells(issue) }))}
            empty="No issues."
          />
        ) : issues.data?.run ? (
          <NoticeBox tone="success" title="No open issues">Latest run is fully matched for this period.</NoticeBox>
        ) : (
          <NoticeBox title="No verification run yet">Import GSTR-2B and run verification to see purchase vs portal differences.</NoticeBox>
        )}
        {summary ? (
          <p className="mt-2 text-sm" data-testid="gstr2b-run-summary">
            {`Run summary: ${summary.matched} matched, ${summary.mismatch} amount mismatch, ${summary.missingInBooks} missing in books, ${summary.missingExternal} not in 2B yet.`}
          </p>
        ) : null}
      </SectionCard>
    </div>
  );
}

interface PurchaseMatchAnswer {
  summary: { procurementMode: string; counts: { MISMATCH: number; PENDING: number; MATCHED: number; APPROVED: number } };
  items: {
    id: string;
    billNumber?: string | null;
    purchaseNumber?: string | null;
    supplier?: { name?: string | null } | null;
    purchaseOrderId?: string | null;
    goodsReceiptId?: string | null;
    totalPaise: string;
    matchStatus: string;
  }[];
}

export const PURCHASE_MATCH_FILTERS = [
  { id: 'ATTENTION', label: 'Needs fix' },
  { id: '', label: 'All' },
  { id: 'MISMATCH', label: 'MISMATCH' },
  { id: 'PENDING', label: 'PENDING' },
  { id: 'MATCHED', label: 'MATCHED' },
] as const;

/** Supplier bills against their orders and receipts, before they reach the books and GST input. */
export function PurchaseReconciliationView() {
  const canJournal = useBooksCan('accounts.journal');
  const canReconcile = useBooksCan('accounts.reconciliation');
  const canAct = canJournal || canReconcile;
  const { shopPath } = useShopPath();
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  const [filter, setFilter] = useState<string>('ATTENTION');
  const data = useBooksRead<PurchaseMatchAnswer>(
    `purchase-reconciliation-${filter || 'all'}`,
    `/api/v1/procurement/reconciliation?limit=100${filter ? `&matchStatus=${filter}` : ''}`,
    false,
  );
  const act = useMutation({
    mutationFn: (body: { purchaseId: string; action: 'match' | 'approve' }) => apiFetch('/api/v1/procurement/match', { method: 'POST', body: JSON.stringify(body) }),
    onSuccess: async (_a, body) => {
      succeed(body.action === 'approve' ? 'Mismatch approved for posting.' : 'Purchase match recalculated.');
      await refresh();
    },
    onError: (error, body) => fail(errorText(error, body.action === 'approve' ? 'Could not approve match' : 'Could not rerun match')),
  });
  const d = data.data;
  const items = (d?.items ?? []).filter((i) => filter !== 'ATTENTION' || i.matchStatus === 'MISMATCH');
  const columns = [
    { key: 'bill', header: 'Bill' },
    { key: 'supplier', header: 'Supplier' },
    { key: 'links', header: 'PO / GRN' },
    { key: 'amount', header: 'Amount', align: 'right' as const },
    { key: 'status', header: 'Status' },
    ...(canAct ? [{ key: 'actions', header: '' }] : []),
  ];
  return (
    <SectionCard title="Purchase reconciliation" description="Match supplier bills to purchase orders and goods receipts before they flow into books and GST input.">
      {data.isPending ? (
        <p className="text-sm text-muted-foreground">Loading purchase reconciliation…</p>
      ) : d ? (
        <div className="space-y-3" data-testid="purchase-reconciliation">
          <p className="text-sm">Mode: {PURCHASE_MATCH_MODES[d.summary.procurementMode] ?? 'Bill only (invoice-only mode)'}</p>
          <StatusTiles
            tiles={[
              { label: 'Mismatch', value: String(d.summary.counts.MISMATCH), tone: d.summary.counts.MISMATCH > 0 ? 'warning' : 'plain' },
              { label: 'Pending', value: String(d.summary.counts.PENDING) },
              { label: 'Matched', value: String(d.summary.counts.MATCHED) },
              { label: 'Approved', value: String(d.summary.counts.APPROVED) },
            ]}
          />
          <div className="flex flex-wrap gap-2" role="tablist">
            {PURCHASE_MATCH_FILTERS.map((f) => (
              <Button key={f.label} size="sm" role="tab" aria-selected={filter === f.id} variant={filter === f.id ? 'default' : 'outline'} onClick={() => setFilter(f.id)}>
                {f.label}
              </Button>
            ))}
          </div>
          {items.length ? (
            <SimpleTable
              columns={columns}
              rows={items.map((i) => ({
                key: i.id,
                cells: {
                  bill: <Link className="underline" href={shopPath(`/purchases/${i.id}`)}>{i.billNumber || i.purchaseNumber || i.id.slice(0, 8)}</Link>,
                  supplier: i.supplier?.name ?? '',
                  links: purchaseMatchLinks(i),
                  amount: money(i.totalPaise),
                  status: i.matchStatus,
                  actions: (
                    <div className="flex gap-2">
                      <Button size="sm" variant="outline" disabled={act.isPending} onClick={() => act.mutate({ purchaseId: i.id, action: 'match' })}>Recheck</Button>
                      {i.matchStatus === 'MISMATCH' ? (
                        <Button size="sm" disabled={act.isPending} onClick={() => act.mutate({ purchaseId: i.id, action: 'approve' })}>Approve</Button>
                      ) : null}
                    </div>
                  ),
                },
              }))}
              empty="No purchase rows"
            />
          ) : (
            <NoticeBox title="No purchase rows">Active supplier bills with PO/GRN links appear here when quantities or rates differ.</NoticeBox>
          )}
        </div>
      ) : (
        <p className="text-sm text-red-700">Could not load purchase reconciliation.</p>
      )}
    </SectionCard>
  );
}

