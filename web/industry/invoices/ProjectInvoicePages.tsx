'use client';

import { useMemo, useRef, useState } from 'react';
import { Trash2 } from 'lucide-react';
import { apiFetch, invalidatePrefix, isApiClientError, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { useAuthStore } from '@/foundation/session';
import { useNativeRouteParam } from '@/foundation/shell';
import { Sheet, SheetContent, SheetDescription, SheetTitle, Switch } from '@/foundation/ui';
import { buildDraftInvoice } from '@/counter/invoice';
import { INVOICE_PAPER_SIZE_CHOICES, resolveShopCheckoutSettings, type InvoicePaperSize } from '@/counter/settings';
import { InvoicePreviewRoot, receiptPrintIdentity, ShopInvoicePrint, useShopInvoicePrint, useShopInvoiceTemplate } from '@/printing';
import { BundledShellLinkButton, Button, Card, CardContent, Input, Label, PageContainer, Textarea, useToast } from '../projects/projectKit';
import { getProjectDisplayName } from '../projects/projectRecord';
import { projectPath, useOrgId, useProjectNavigation, useProjectPart, useProjectSummary } from '../projects/useProjects';
import { billedLines, defaultInvoiceTaxRate, EMPTY_INVOICE_LINE, invoicePricing, invoiceRequest, type InvoiceFormState } from './invoiceForm';
import { printableProjectInvoice, PROJECT_PAYMENT_METHODS, projectInvoiceToShopInvoice, type ProjectClientInvoice } from './projectInvoice';

function PaperControls({ paper, margin, onPaper, onMargin }: { paper: InvoicePaperSize; margin: number; onPaper: (p: InvoicePaperSize) => void; onMargin: (m: number) => void }) {
  return (
    <div className="flex flex-wrap items-end gap-2 text-sm">
      <label className="flex flex-col gap-1">Paper
        <select className="h-9 rounded-md border bg-background px-2" value={paper} onChange={(e) => onPaper(e.target.value as InvoicePaperSize)}>
          {INVOICE_PAPER_SIZE_CHOICES.map((p) => <option key={p} value={p}>{p.replace('_', ' ')}</option>)}
        </select>
      </label>
      <label className="flex flex-col gap-1">Margin (mm)
        <Input className="h-9 w-20" type="number" min={0} max={30} value={margin} onChange={(e) => onMargin(Math.max(0, Number(e.target.value) || 0))} />
      </label>
    </div>
  );
}

function Preview({ invoice, paper, margin }: { invoice: ReturnType<typeof buildDraftInvoice>; paper: InvoicePaperSize; margin: number }) {
  const template = useShopInvoiceTemplate('TAX');
  const shown = useMemo(() => ({ ...template, paperSize: paper, printMarginMm: margin }), [template, paper, margin]);
  return (
    <div className="overflow-x-auto rounded-lg border bg-muted/30 p-3" data-testid="bill-preview">
      <div className="mx-auto w-fit">
        <InvoicePreviewRoot paperSize={paper} printMarginMm={margin} printIdentity={receiptPrintIdentity(invoice)} invoiceKind="TAX" framed>
          <ShopInvoicePrint invoice={invoice} template={shown} />
        </InvoicePreviewRoot>
      </div>
    </div>
  );
}

export function NewProjectInvoicePage() {
  const projectId = useNativeRouteParam('id');
  const summary = useProjectSummary(projectId);
  const project = summary.data?.project ?? null;
  const workOrderClient = project?.workOrder?.clientName ?? '';
  const template = useShopInvoiceTemplate('TAX');
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const orgName = useAuthStore((s) => s.activeOrganizationName);
  const userName = useAuthStore((s) => s.user?.name ?? null);
  const previewOn = resolveShopCheckoutSettings(settings).invoiceReviewBeforeSubmit;
  const { open } = useProjectNavigation();
  const { toast } = useToast();
  const blank = (): InvoiceFormState => ({
    clientName: workOrderClient, clientPhone: '', clientGstin: '', paymentMethod: 'CASH', notes: '', discount: '',
    taxRate: String(defaultInvoiceTaxRate(template.defaultTaxRatePercent)), taxIncluded: false, lines: [{ ...EMPTY_INVOICE_LINE }],
  });
  const [form, setForm] = useState<InvoiceFormState | null>(null);
  const state = form ?? blank();
  const [paper, setPaper] = useState<InvoicePaperSize | null>(null);
  const [margin, setMargin] = useState<number | null>(null);
  const [saving, setSaving] = useState(false);
  const [sheet, setSheet] = useState(false);
  const [stored, setStored] = useState<ReturnType<typeof printableProjectInvoice> | null>(null);
  const savedId = useRef<string | null>(null);
  const paperSize = paper ?? template.paperSize;
  const printMargin = margin ?? template.printMarginMm;
  const clearLines = () => setForm((f) => ({ ...(f ?? blank()), lines: [{ ...EMPTY_INVOICE_LINE }], notes: '', discount: '' }));
  const { printInvoice, printing, PrintLayer } = useShopInvoicePrint({ invoice: stored, invoiceKind: 'TAX', paperSize, printMarginMm: printMargin });

  const pricing = invoicePricing(state);
  const draft = buildDraftInvoice({
    orgName, cashierName: userName, customerName: state.clientName || workOrderClient, customerPhone: state.clientPhone, customerGstin: state.clientGstin,
    paymentMethod: state.paymentMethod, cart: billedLines(state.lines), pricing: { ...pricing, igstRupees: 0 },
  });
  const patch = (p: Partial<InvoiceFormState>) => setForm({ ...state, ...p });
  const setLine = (i: number, p: Partial<InvoiceFormState['lines'][number]>) => patch({ lines: state.lines.map((l, j) => (j === i ? { ...l, ...p } : l)) });

  async function save(andPrint: boolean) {
    if (billedLines(state.lines).length === 0) {
      toast({ title: 'Add line items', description: 'Enter at least one item with a description and amount.', variant: 'destructive' });
      return;
    }
    setSaving(true);
    let saved: ProjectClientInvoice;
    try {
      saved = await apiFetch<ProjectClientInvoice>(`/api/v1/projects/${encodeURIComponent(projectId)}/invoices`, { method: 'POST', body: JSON.stringify(invoiceRequest(state)) });
    } catch (e) {
      setSaving(false);
      toast({ title: 'Could not save invoice', description: isApiClientError(e) && e.message ? e.message : 'Try again.', variant: 'destructive' });
      return;
    }
    savedId.current = saved.id;
    toast({ title: 'Invoice saved', description: `Bill ${saved.billNumber ?? ''} created for this project.`, variant: 'success' });
    await invalidatePrefix(`project:${projectId}`);
    if (!andPrint) {
      clearLines();
      setSaving(false);
      return;
    }
    // The client name left blank prints the work order's client.
    const bill = printableProjectInvoice(projectInvoiceToShopInvoice({ ...saved, clientName: saved.clientName ?? (workOrderClient || null) }, { orgName, cashierName: userName }));
    setStored(bill);
    const result = await printInvoice({ invoice: bill });
    if (!result) {
      toast({ title: 'Print failed', description: `Open bill ${saved.billNumber ?? ''} from the Invoices tab to print it again.`, variant: 'destructive' });
    }
    clearLines();
    setSaving(false);
  }

  if (summary.isLoading || projectId === '_') return <PageContainer><p className="text-sm text-muted-foreground">Loading project...</p></PageContainer>;
  if (!project) return <PageContainer><p className="text-sm text-destructive">Project not found</p></PageContainer>;
  const busy = saving || printing;
  const preview = <Preview invoice={draft} paper={paperSize} margin={printMargin} />;
  const controls = <PaperControls paper={paperSize} margin={printMargin} onPaper={setPaper} onMargin={setMargin} />;
  return (
    <PageContainer>
      <BundledShellLinkButton href={projectPath(project.id, '?tab=invoices')} variant="link" className="px-0">{getProjectDisplayName(project)} · Client invoice</BundledShellLinkButton>
      <h1 className="mb-1 text-2xl font-semibold">New client invoice</h1>
      <p className="mb-4 text-sm text-muted-foreground">Bill numbers are numbered separately for this project (not shared with shop sales).</p>
      <div className={previewOn ? 'grid items-start gap-4 2xl:grid-cols-[minmax(0,1fr)_minmax(0,52rem)]' : ''}>
        <Card>
          <CardContent className="space-y-4 p-4">
            <div className="grid gap-3 md:grid-cols-3">
              <div className="space-y-1"><Label htmlFor="inv-client">Client name</Label><Input id="inv-client" placeholder="Client or company name" value={state.clientName} onChange={(e) => patch({ clientName: e.target.value })} /></div>
              <div className="space-y-1"><Label htmlFor="inv-phone">Phone</Label><Input id="inv-phone" inputMode="numeric" placeholder="Optional" value={state.clientPhone} onChange={(e) => patch({ clientPhone: e.target.value.replace(/\D/g, '') })} /></div>
              <div className="space-y-1"><Label htmlFor="inv-gstin">GSTIN</Label><Input id="inv-gstin" placeholder="Optional" value={state.clientGstin} onChange={(e) => patch({ clientGstin: e.target.value.toUpperCase() })} /></div>
            </div>
            <div className="space-y-2">
              <div className="flex items-center justify-between"><h2 className="font-semibold">Line items</h2><Button size="sm" variant="outline" onClick={() => patch({ lines: [...state.lines, { ...EMPTY_INVOICE_LINE }] })}>Add line</Button></div>
              {state.lines.map((l, i) => (
                <div key={i} className="grid grid-cols-[minmax(0,1fr)_4.5rem_6rem_5rem_2.5rem] items-end gap-2" data-testid="invoice-line">
                  <div className="space-y-1"><Label className="text-xs">Description</Label><Input value={l.name} onChange={(e) => setLine(i, { name: e.target.value })} aria-label={`Description ${i + 1}`} /></div>
                  <div className="space-y-1"><Label className="text-xs">Qty</Label><Input type="number" min={0.01} step="any" value={l.qty} onChange={(e) => setLine(i, { qty: e.target.value })} aria-label={`Qty ${i + 1}`} /></div>
                  <div className="space-y-1"><Label className="text-xs">Rate ₹</Label><Input inputMode="decimal" value={l.priceRupees} onChange={(e) => setLine(i, { priceRupees: e.target.value })} aria-label={`Rate ${i + 1}`} /></div>
                  <div className="space-y-1"><Label className="text-xs">Unit</Label><Input value={l.unit} onChange={(e) => setLine(i, { unit: e.target.value })} aria-label={`Unit ${i + 1}`} /></div>
                  <Button variant="ghost" size="icon" aria-label="Remove line" disabled={state.lines.length === 1} onClick={() => patch({ lines: state.lines.filter((_, j) => j !== i) })}><Trash2 /></Button>
                </div>
              ))}
            </div>
            <div className="grid gap-3 md:grid-cols-3">
              <div className="space-y-1"><Label htmlFor="inv-gst">GST %</Label><Input id="inv-gst" type="number" min={0} max={100} value={state.taxRate} onChange={(e) => patch({ taxRate: e.target.value })} /></div>
              <div className="space-y-1"><Label htmlFor="inv-discount">Discount ₹</Label><Input id="inv-discount" inputMode="decimal" value={state.discount} onChange={(e) => patch({ discount: e.target.value })} /></div>
              <div className="space-y-1"><Label htmlFor="inv-payment">Payment</Label>
                <select id="inv-payment" className="h-10 w-full rounded-md border bg-background px-3 text-sm" value={state.paymentMethod} onChange={(e) => patch({ paymentMethod: e.target.value })}>
                  {PROJECT_PAYMENT_METHODS.map((m) => <option key={m.value} value={m.value}>{m.label}</option>)}
                </select>
              </div>
            </div>
            <label className="flex items-center gap-2 text-sm"><Switch checked={state.taxIncluded} onCheckedChange={(v: boolean) => patch({ taxIncluded: v })} /> Rates are tax-inclusive</label>
            <div className="space-y-1"><Label htmlFor="inv-notes">Notes</Label><Textarea id="inv-notes" placeholder="Payment terms, scope, etc." value={state.notes} onChange={(e) => patch({ notes: e.target.value })} /></div>
            <div className="flex items-center justify-between border-t pt-3 text-sm"><span>Total</span><span className="text-lg font-semibold tabular-nums">{formatINR(pricing.totalPaise)}</span></div>
            <div className="flex flex-wrap gap-2">
              <Button disabled={busy} onClick={() => void save(true)}>{busy ? 'Saving…' : 'Save & print'}</Button>
              <Button variant="outline" disabled={busy} onClick={() => void save(false)}>{busy ? 'Saving…' : 'Save only'}</Button>
              {previewOn ? <Button variant="outline" className="2xl:hidden" onClick={() => setSheet(true)}>Preview bill</Button> : null}
              <Button variant="ghost" onClick={() => open(projectPath(project.id, '?tab=invoices'))}>Cancel</Button>
            </div>
          </CardContent>
        </Card>
        {previewOn ? <aside className="hidden space-y-3 2xl:block">{controls}{preview}</aside> : null}
      </div>
      {previewOn ? (
        <Sheet open={sheet} onOpenChange={setSheet}>
          <SheetContent className="w-full overflow-y-auto sm:max-w-3xl">
            <SheetTitle>Bill preview</SheetTitle>
            <SheetDescription>Live preview of this client invoice</SheetDescription>
            <div className="mt-3 space-y-3">{controls}{preview}</div>
          </SheetContent>
        </Sheet>
      ) : null}
      <PrintLayer />
    </PageContainer>
  );
}

export function ProjectInvoicePage() {
  const projectId = useNativeRouteParam('id', 0);
  const invoiceId = useNativeRouteParam('invoiceId', 1);
  const orgId = useOrgId();
  const orgName = useAuthStore((s) => s.activeOrganizationName);
  const template = useShopInvoiceTemplate('TAX');
  const ready = projectId !== '_' && invoiceId !== '_' && projectId !== '' && invoiceId !== '';
  const answer = useProjectPart<ProjectClientInvoice>([...queryKeys.projectInvoices(orgId, projectId), invoiceId], `/api/v1/projects/${encodeURIComponent(projectId)}/invoices/${encodeURIComponent(invoiceId)}`, ready);
  const [paper, setPaper] = useState<InvoicePaperSize | null>(null);
  const [margin, setMargin] = useState<number | null>(null);
  const bill = answer.data ? printableProjectInvoice(projectInvoiceToShopInvoice(answer.data, { orgName })) : null;
  const paperSize = paper ?? template.paperSize;
  const printMargin = margin ?? template.printMarginMm;
  const { printInvoice, printing, PrintLayer } = useShopInvoicePrint({ invoice: bill, invoiceKind: 'TAX', paperSize, printMarginMm: printMargin });
  if (!ready || answer.isLoading) return <PageContainer><p className="text-sm text-muted-foreground">Loading invoice…</p></PageContainer>;
  if (!answer.data || !bill) {
    return (
      <PageContainer>
        <p className="text-sm text-destructive">{answer.error instanceof Error ? answer.error.message : 'Invoice not found'}</p>
        <BundledShellLinkButton href={projectPath(projectId, '?tab=invoices')} variant="outline" className="mt-3">Back</BundledShellLinkButton>
      </PageContainer>
    );
  }
  const created = answer.data.createdAt ? new Date(answer.data.createdAt).toLocaleString('en-IN', { dateStyle: 'medium', timeStyle: 'short' }) : '';
  return (
    <PageContainer>
      <h1 className="text-2xl font-semibold">{bill.billNumber}</h1>
      <p className="mb-4 text-sm text-muted-foreground">{bill.customerName ?? '—'} · {created}</p>
      <div className="mb-4 grid grid-cols-3 gap-3">
        <Card><CardContent className="p-4"><p className="text-xs text-muted-foreground">Total</p><p className="text-lg font-semibold tabular-nums">{formatINR(bill.totalPaise)}</p></CardContent></Card>
        <Card><CardContent className="p-4"><p className="text-xs text-muted-foreground">GST</p><p className="text-lg font-semibold tabular-nums">{formatINR(bill.gstPaise)}</p></CardContent></Card>
        <Card><CardContent className="p-4"><p className="text-xs text-muted-foreground">Payment</p><p className="text-lg font-semibold">{String(bill.paymentMethod).replace(/_/g, ' ')}</p></CardContent></Card>
      </div>
      <div className="mb-3 flex flex-wrap items-end gap-2">
        <PaperControls paper={paperSize} margin={printMargin} onPaper={setPaper} onMargin={setMargin} />
        <Button disabled={printing} onClick={() => void printInvoice()}>Print</Button>
        <BundledShellLinkButton href={projectPath(projectId, '?tab=invoices')} variant="outline">Back to list</BundledShellLinkButton>
      </div>
      <Preview invoice={bill} paper={paperSize} margin={printMargin} />
      <PrintLayer />
    </PageContainer>
  );
}
