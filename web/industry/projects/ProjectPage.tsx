'use client';

import { useEffect, useState } from 'react';
import { useSearchParams } from 'next/navigation';
import { apiFetch, apiFetchBlob, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { useNativeRouteParam } from '@/foundation/shell';
import { useAuthStore } from '@/foundation/session';
import { downloadBlob } from '@/customers/reports/downloadBlob';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@/foundation/ui';
import { NicknameDialog } from './ProjectDialogs';
import { DocumentPreviewDialog } from '../documents/DocumentPreviewDialog';
import { readPreviewAddress, type PreviewAddress } from '../documents/previewKind';
import { EditExpenseDialog } from '../expenses/EditExpenseDialog';
import { newestOwnExpenseId, type ProjectExpense } from '../expenses/expenseRules';
import { PartnersDialog, usePendingPartnerCount } from './PartnersDialog';
import { Badge, BundledShellLinkButton, Button, Card, CardContent, CardHeader, CardTitle, PageContainer, useToast } from './projectKit';
import { isEditedActivity, projectActivityLine, type ProjectActivityEntry } from './projectActivity';
import {
  getProjectDisplayName, getProjectSubtitle, PROJECT_LONG_NAME_CLASS, projectStatusLabel, projectTabOf, ProjectTabs,
  type ProjectSummaryAnswer, type ProjectTab,
} from './projectRecord';
import type { ProjectClientInvoice } from '../invoices/projectInvoice';
import { projectPath, useCanInvitePartners, useOrgId, useProjectNavigation, useProjectPart, useProjectSummary } from './useProjects';

interface Payment { id: string; paidBy: { name: string } | null; paymentDate: string | null; vendor: { name: string } | null; amountPaise: string }
interface ProjectVendor { id: string; name: string; phone: string | null; email: string | null; totalPaid: string }
interface ProjectDocument { id: string; fileName: string; documentType: string | null; uploadedBy: { name: string } | null; createdAt: string }

function enDate(value: string | null | undefined): string {
  if (!value) return '—';
  const d = new Date(/^\d{4}-\d{2}-\d{2}$/.test(value) ? `${value}T00:00:00Z` : value);
  return Number.isNaN(d.getTime()) ? value : d.toLocaleDateString('en-IN', { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' });
}

function enDateTime(value: string): string {
  const d = new Date(value);
  return Number.isNaN(d.getTime()) ? value : d.toLocaleString('en-IN', { dateStyle: 'medium', timeStyle: 'short' });
}

function Row({ label, value }: { label: string; value: string | number | null | undefined }) {
  return (
    <div className="flex justify-between gap-4 border-b py-2 text-sm last:border-0">
      <span className="text-muted-foreground">{label}</span>
      <span className="text-right font-medium">{value === null || value === undefined || value === '' ? '—' : value}</span>
    </div>
  );
}

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <Card><CardContent className="p-4"><p className="text-xs text-muted-foreground">{label}</p><p className="text-lg font-semibold tabular-nums">{value}</p></CardContent></Card>
  );
}

function Empty({ children }: { children: React.ReactNode }) {
  return <div className="rounded-lg border border-dashed p-6 text-center text-sm text-muted-foreground">{children}</div>;
}

function Overview({ data }: { data: ProjectSummaryAnswer }) {
  const { project, summary, partnerSpending } = data;
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <Card>
        <CardHeader><CardTitle className="text-base">Work Order Summary</CardTitle></CardHeader>
        <CardContent>
          <Row label="Status" value={projectStatusLabel(project.status)} />
          <Row label="Client" value={project.workOrder?.clientName} />
          <Row label="Location" value={project.location} />
          <Row label="Completion %" value={`${project.completionPercent ?? 0}%`} />
        </CardContent>
      </Card>
      <Card>
        <CardHeader><CardTitle className="text-base">Financial Summary</CardTitle></CardHeader>
        <CardContent>
          <Row label="Tender Amount" value={formatINR(summary.contractAmountPaise)} />
          <Row label="Spent" value={formatINR(summary.totalExpensesPaise)} />
          <Row label="Actual Profit" value={formatINR(summary.actualProfitPaise)} />
          <Row label="Budget Used %" value={`${summary.budgetUtilizationPercent.toFixed(1)}%`} />
        </CardContent>
      </Card>
      <Card className="lg:col-span-2">
        <CardHeader>
          <CardTitle className="text-base">Spent by Partner</CardTitle>
          <p className="text-sm text-muted-foreground">How much each person has paid from their pocket on this work order.</p>
        </CardHeader>
        <CardContent>
          {partnerSpending.length === 0 ? (
            <p className="text-sm text-muted-foreground">No partner payments recorded yet. Add an expense and select who paid.</p>
          ) : (
            partnerSpending.map((p) => <Row key={p.userId} label={p.userName || '—'} value={formatINR(p.totalPaidPaise)} />)
          )}
        </CardContent>
      </Card>
    </div>
  );
}

function WorkOrderTab({ data }: { data: ProjectSummaryAnswer }) {
  const wo = data.project.workOrder;
  if (!wo) return <Empty>No work order document linked yet.</Empty>;
  return (
    <Card>
      <CardContent className="pt-4">
        <Row label="WO #" value={wo.workOrderNumber} />
        <Row label="Client" value={wo.clientName} />
        <Row label="Head of Account" value={wo.headOfAccount} />
        <Row label="Time of Completion" value={wo.timeOfCompletion} />
        <Row label="Expected Completion" value={data.project.expectedCompletionDate ? enDate(data.project.expectedCompletionDate) : null} />
        <Row label="Date" value={wo.workOrderDate} />
        <Row label="Payment Terms" value={wo.paymentTerms} />
      </CardContent>
    </Card>
  );
}

function InvoicesTab({ projectId }: { projectId: string }) {
  const orgId = useOrgId();
  const list = useProjectPart<{ items: ProjectClientInvoice[] }>(queryKeys.projectInvoices(orgId, projectId), `/api/v1/projects/${encodeURIComponent(projectId)}/invoices`);
  const items = list.data?.items ?? [];
  const create = `/projects/${encodeURIComponent(projectId)}/invoices/new`;
  return (
    <div className="space-y-3">
      <div className="flex items-start justify-between gap-3">
        <div>
          <h2 className="font-semibold">Client invoices</h2>
          <p className="text-sm text-muted-foreground">Tax invoices billed to the client — numbered per project.</p>
        </div>
        <BundledShellLinkButton href={create}>New invoice</BundledShellLinkButton>
      </div>
      {list.data && items.length === 0 ? (
        <Empty>
          <p>No client invoices yet. Bill progress, milestones, or final amounts here.</p>
          <BundledShellLinkButton href={create} className="mt-3">Create first invoice</BundledShellLinkButton>
        </Empty>
      ) : null}
      {items.map((i) => (
        <Card key={i.id} data-testid="project-invoice">
          <CardContent className="flex items-center justify-between gap-3 p-4 text-sm">
            <div>
              <p className="font-semibold">{i.billNumber}</p>
              <p className="text-muted-foreground">{i.clientName || '—'} · {enDate(i.createdAt)} · {(i.paymentMethod ?? 'CASH').replace(/_/g, ' ')} · {i.createdBy?.name ?? '—'}</p>
            </div>
            <span className="font-semibold tabular-nums">{formatINR(i.totalPaise ?? '0')}</span>
          </CardContent>
        </Card>
      ))}
    </div>
  );
}

/** The time, taken again every 30 s, so the edit button goes when its day is over. */
function useMinuteClock(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 30_000);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

function ExpensesTab({ projectId }: { projectId: string }) {
  const orgId = useOrgId();
  const me = useAuthStore((s) => s.user?.id ?? null);
  const list = useProjectPart<ProjectExpense[]>(queryKeys.projectExpenses(orgId, projectId), `/api/v1/expenses?projectId=${encodeURIComponent(projectId)}`);
  const [editing, setEditing] = useState<ProjectExpense | null>(null);
  const now = useMinuteClock();
  const items = list.data ?? [];
  const editable = newestOwnExpenseId(items, me, now);
  if (list.data && items.length === 0) {
    return (
      <Empty>
        <p>No expenses for this work order yet.</p>
        <BundledShellLinkButton href={`/expenses/new?projectId=${encodeURIComponent(projectId)}`} className="mt-3">Add your first expense</BundledShellLinkButton>
      </Empty>
    );
  }
  return (
    <div className="space-y-2">
      {items.map((e) => {
        const payer = e.allocations?.[0]?.payment?.paidBy?.name;
        return (
          <Card key={e.id} data-testid="project-expense">
            <CardContent className="flex items-center justify-between gap-3 p-4 text-sm">
              <div className="min-w-0">
                <p className="font-medium">
                  {e.description || 'Expense'} {e.isEdited ? <Badge variant="secondary" className="ml-1">Edited</Badge> : null}
                </p>
                <p className="text-muted-foreground">{enDate(e.expenseDate)} · {e.vendor?.name ?? 'No vendor'}{payer ? ` · Paid by ${payer}` : ''}</p>
              </div>
              <div className="flex items-center gap-2">
                <span className="font-semibold tabular-nums">{formatINR(e.amountPaise)}</span>
                {e.id === editable ? <Button size="sm" variant="outline" onClick={() => setEditing(e)}>Edit</Button> : null}
              </div>
            </CardContent>
          </Card>
        );
      })}
      {editing ? <EditExpenseDialog expense={editing} projectId={projectId} onClose={() => setEditing(null)} /> : null}
    </div>
  );
}

function PaymentsTab({ projectId }: { projectId: string }) {
  const orgId = useOrgId();
  const list = useProjectPart<Payment[]>(queryKeys.projectPayments(orgId, projectId), `/api/v1/payments?projectId=${encodeURIComponent(projectId)}`);
  if (list.data && list.data.length === 0) return <Empty>No payments for this work order yet.</Empty>;
  return (
    <div className="space-y-2">
      {(list.data ?? []).map((p) => (
        <Card key={p.id}>
          <CardContent className="flex justify-between gap-3 p-4 text-sm">
            <div><p className="font-medium">{p.paidBy?.name ?? '—'}</p><p className="text-muted-foreground">{enDate(p.paymentDate)} · {p.vendor?.name ?? 'Settlement'}</p></div>
            <span className="font-semibold tabular-nums">{formatINR(p.amountPaise)}</span>
          </CardContent>
        </Card>
      ))}
    </div>
  );
}

function VendorsTab({ projectId }: { projectId: string }) {
  const orgId = useOrgId();
  const { open } = useProjectNavigation();
  const list = useProjectPart<ProjectVendor[]>(queryKeys.projectVendors(orgId, projectId), `/api/v1/projects/${encodeURIComponent(projectId)}/vendors`);
  if (list.data && list.data.length === 0) return <Empty>No vendors linked yet. Add an expense with a vendor to see them here.</Empty>;
  return (
    <div className="grid gap-3 md:grid-cols-2">
      {(list.data ?? []).map((v) => (
        <Card key={v.id} className="cursor-pointer hover:border-primary" onClick={() => open(`/projects/${encodeURIComponent(projectId)}/vendors/${encodeURIComponent(v.id)}`)}>
          <CardContent className="p-4 text-sm">
            <p className="font-semibold">{v.name}</p>
            <p className="text-muted-foreground">{v.phone || v.email || '—'}</p>
            <p className="mt-2 text-xs text-muted-foreground">Got from you</p>
            <p className="font-semibold tabular-nums">{formatINR(v.totalPaid)}</p>
          </CardContent>
        </Card>
      ))}
    </div>
  );
}

async function documentPreview(id: string): Promise<PreviewAddress> {
  const address = readPreviewAddress(await apiFetch<unknown>(`/api/v1/documents/${encodeURIComponent(id)}/preview`));
  if (!address) throw new Error('no preview address');
  return address;
}

function DocumentsTab({ projectId }: { projectId: string }) {
  const orgId = useOrgId();
  const list = useProjectPart<ProjectDocument[]>(queryKeys.projectDocuments(orgId, projectId), `/api/v1/projects/${encodeURIComponent(projectId)}/documents`);
  const [shown, setShown] = useState<ProjectDocument | null>(null);
  if (list.data && list.data.length === 0) return <Empty>No documents for this work order yet.</Empty>;
  return (
    <div className="space-y-2">
      {(list.data ?? []).map((d) => (
        <Card key={d.id} data-testid="document-row">
          <CardContent className="flex items-center justify-between gap-3 p-4 text-sm">
            <div className="min-w-0"><p className="truncate font-medium">{d.fileName}</p><p className="text-muted-foreground">{d.documentType ?? '—'} · {d.uploadedBy?.name ?? '—'} · {enDate(d.createdAt)}</p></div>
            <Button size="sm" variant="outline" onClick={() => setShown(d)}>Preview</Button>
          </CardContent>
        </Card>
      ))}
      <DocumentPreviewDialog
        open={shown !== null}
        onOpenChange={(open) => { if (!open) setShown(null); }}
        title={shown?.fileName ?? 'Document'}
        description={shown?.documentType ?? undefined}
        load={() => documentPreview(shown?.id ?? '')}
      />
    </div>
  );
}

function ReportsTab({ projectId, name }: { projectId: string; name: string }) {
  const { toast } = useToast();
  const [busy, setBusy] = useState(false);
  async function exportCsv() {
    setBusy(true);
    try {
      const blob = await apiFetchBlob(`/api/v1/reports/expenses?format=csv&projectId=${encodeURIComponent(projectId)}`);
      // The address is kept a while: the web view reads it after the click returns.
      downloadBlob(blob, `${name.replace(/[^\w\- ]+/g, '').trim() || 'work-order'} expenses.csv`);
    } catch {
      toast({ title: 'Could not export the report', variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  }
  return (
    <Card>
      <CardContent className="flex items-center justify-between p-4">
        <h2 className="font-semibold">Expense Report</h2>
        <Button variant="outline" disabled={busy} onClick={() => void exportCsv()}>Export CSV</Button>
      </CardContent>
    </Card>
  );
}

function ActivityTab({ projectId }: { projectId: string }) {
  const orgId = useOrgId();
  const list = useProjectPart<ProjectActivityEntry[]>(queryKeys.projectActivity(orgId, projectId), `/api/v1/activity?projectId=${encodeURIComponent(projectId)}`);
  if (list.data && list.data.length === 0) return <Empty>No activity for this work order yet.</Empty>;
  return (
    <ul className="divide-y rounded-lg border">
      {(list.data ?? []).map((a) => (
        <li key={a.id} className="p-3 text-sm">
          <p>{projectActivityLine(a)} {isEditedActivity(a.action) ? <Badge variant="secondary" className="ml-1">Edited</Badge> : null}</p>
          <p className="text-xs text-muted-foreground">{a.entityType ?? ''} · {enDateTime(a.createdAt)}</p>
        </li>
      ))}
    </ul>
  );
}

export function ProjectPage() {
  const projectId = useNativeRouteParam('id');
  const search = useSearchParams();
  const { replace } = useProjectNavigation();
  const tab = projectTabOf(search.get('tab'));
  const canInvite = useCanInvitePartners();
  const summary = useProjectSummary(projectId);
  const [nickname, setNickname] = useState(false);
  const partnersAsked = search.get('partners') === 'open' || search.get('tab') === 'partners';
  const [partners, setPartners] = useState(false);
  const pending = usePendingPartnerCount(projectId);
  if (summary.isLoading || projectId === '_') return <PageContainer><p className="text-sm text-muted-foreground">Loading project...</p></PageContainer>;
  const data = summary.data;
  if (!data) {
    return (
      <PageContainer>
        <p className="text-sm text-destructive">{summary.error instanceof Error ? summary.error.message : 'Project not found'}</p>
        <BundledShellLinkButton href="/projects" variant="outline" className="mt-3">Back to projects</BundledShellLinkButton>
      </PageContainer>
    );
  }
  const { project, summary: figures } = data;
  const subtitle = getProjectSubtitle(project);
  const wo = project.workOrder;
  const setTab = (next: ProjectTab) => replace(projectPath(project.id, next === 'overview' ? '' : `?tab=${next}`));
  const closePartners = () => {
    setPartners(false);
    if (partnersAsked) replace(projectPath(project.id, tab === 'overview' ? '' : `?tab=${tab}`));
  };
  return (
    <PageContainer>
      <div className="mb-4 flex flex-col gap-3 md:flex-row md:items-start md:justify-between">
        <div className="min-w-0">
          <p className="text-xs uppercase tracking-wide text-muted-foreground">Work Order</p>
          <h1 className={`text-2xl font-semibold ${PROJECT_LONG_NAME_CLASS}`}>{getProjectDisplayName(project)}</h1>
          {subtitle ? <p className="text-sm text-muted-foreground">{subtitle}</p> : null}
          {wo ? <p className="text-sm text-muted-foreground">WO #{wo.workOrderNumber ?? '—'}{wo.clientName ? ` · ${wo.clientName}` : ''}</p> : null}
        </div>
        <div className="flex flex-wrap gap-2">
          <BundledShellLinkButton href={`/projects/${encodeURIComponent(project.id)}/invoices/new`} variant="outline">Client invoice</BundledShellLinkButton>
          <BundledShellLinkButton href={`/expenses/new?projectId=${encodeURIComponent(project.id)}`}>Add Expense</BundledShellLinkButton>
          {canInvite ? <Button variant="outline" onClick={() => setNickname(true)}>Nickname</Button> : null}
          <Button variant="outline" onClick={() => setPartners(true)}>
            Partners{pending > 0 ? <Badge className="ml-1">{pending}</Badge> : null}
          </Button>
        </div>
      </div>
      <div className="mb-4 grid grid-cols-3 gap-3">
        <Tile label="Tender Amount" value={formatINR(figures.contractAmountPaise)} />
        <Tile label="Spent" value={formatINR(figures.totalExpensesPaise)} />
        <Tile label="Remaining" value={formatINR(figures.remainingBudgetPaise)} />
      </div>
      <Tabs value={tab} onValueChange={(v) => setTab(projectTabOf(v))}>
        <TabsList className="mb-4 flex h-auto flex-wrap justify-start">
          {ProjectTabs.map((t) => <TabsTrigger key={t.id} value={t.id}>{t.label}</TabsTrigger>)}
        </TabsList>
        <TabsContent value="overview"><Overview data={data} /></TabsContent>
        <TabsContent value="work-order"><WorkOrderTab data={data} /></TabsContent>
        <TabsContent value="invoices"><InvoicesTab projectId={project.id} /></TabsContent>
        <TabsContent value="expenses"><ExpensesTab projectId={project.id} /></TabsContent>
        <TabsContent value="payments"><PaymentsTab projectId={project.id} /></TabsContent>
        <TabsContent value="vendors"><VendorsTab projectId={project.id} /></TabsContent>
        <TabsContent value="documents"><DocumentsTab projectId={project.id} /></TabsContent>
        <TabsContent value="reports"><ReportsTab projectId={project.id} name={project.name} /></TabsContent>
        <TabsContent value="activity"><ActivityTab projectId={project.id} /></TabsContent>
      </Tabs>
      {nickname ? <NicknameDialog project={project} open={nickname} onOpenChange={setNickname} /> : null}
      <PartnersDialog projectId={project.id} open={partners || partnersAsked} onClose={closePartners} />
    </PageContainer>
  );
}
