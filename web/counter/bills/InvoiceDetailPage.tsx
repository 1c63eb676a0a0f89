'use client';

import { useEffect, useMemo, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { ArrowLeft, Loader2 } from 'lucide-react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useNativeRouteParam, useShopPath, useShopRouter } from '@/foundation/shell';
import {
  Badge,
  Button,
  EmptyState,
  PageContainer,
  ShopNavLink,
  useToast,
} from '@/foundation/ui';
import { downloadInvoicePreviewAsPdf, InvoicePreviewRoot, receiptPrintIdentity, ShopInvoicePrint, useShopInvoicePrint, useShopInvoiceTemplate } from '@/printing';
import { invoiceKindApiBase, invoiceKindSubpaths, saleToShopInvoice, type StoredSaleRecord } from '@/counter/invoice';
import { normalizeShopInvoiceKind, type ShopInvoiceKind } from '@/counter/settings';
import { failureTextOf } from '@/counter/submit';
import { InvoiceReturnPanel } from '../returns/InvoiceReturnPanel';
import { methodLabel, paymentStatusLabel } from './billList';
import { formatBillTime } from './billTime';
import { singleDeleteTexts } from './invoiceDelete';
import { TypedDeleteDialog } from './TypedDeleteDialog';
import { SalesStaffPanel } from './SalesStaffPanel';
import { WhatsAppButton } from './WhatsAppButton';
import { replaceQueryParam, useQueryParam } from './useQueryParam';
import { useBillAccess } from './useBillAccess';
import type { BulkDeleteAnswer } from './InvoicesListPage';

/** A saved bill as its detail answers it. */
export type BillDetail = StoredSaleRecord & {
  id: string;
  billNumber?: string | null;
  paymentStatus?: string | null;
  paidAmountPaise?: string | null;
  canEditInvoice?: boolean;
  editBlockedReason?: string | null;
  canDeletePermanently?: boolean;
  canReassignStaff?: boolean;
  staffReassignWindowHours?: number | null;
  staffCorrection?: { correctedAt?: string | null } | null;
  staffId?: string | null;
  salesBoyName?: string | null;
};

/** The query value that opens the return panel's wizard when the page loads ("?return=1"). */
export const RETURN_QUERY_PARAM = 'return';

export function billDetailUrl(kind: ShopInvoiceKind, id: string): string {
  return `${invoiceKindApiBase(kind)}/${encodeURIComponent(id)}`;
}

function DeleteBillDialog({ bill, kind, onClose }: { bill: BillDetail; kind: ShopInvoiceKind; onClose: () => void }) {
  const { toast } = useToast();
  const { push } = useShopRouter();
  const client = useQueryClient();
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const [busy, setBusy] = useState(false);
  const texts = singleDeleteTexts(kind, bill.billNumber ?? null, bill.id);
  const run = async () => {
    setBusy(true);
    try {
      const answer = await apiFetch<BulkDeleteAnswer>(`${invoiceKindApiBase(kind)}/bulk-delete`, { method: 'POST', body: JSON.stringify({ ids: [bill.id] }) });
      if ((answer.deleted ?? []).length === 0) throw new Error(failureTextOf((answer.errors ?? [])[0], 'Could not delete invoice'));
      toast({ title: texts.done, description: bill.billNumber || 'Bill removed permanently', variant: 'success' });
      void client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.invoices(orgId).slice(0, 4)] });
      void client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.inventory(orgId).slice(0, 4)] });
      push(invoiceKindSubpaths(kind).list);
    } catch (error) {
      toast({ title: 'Could not delete invoice', description: failureTextOf(error, 'Try again'), variant: 'destructive' });
      setBusy(false);
    }
  };
  return <TypedDeleteDialog texts={{ ...texts, button: 'Delete permanently' }} busy={busy} onClose={onClose} onConfirm={() => void run()} />;
}

function InvoiceDetail({ kind }: { kind: ShopInvoiceKind }) {
  const id = useNativeRouteParam('id');
  const access = useBillAccess();
  const { shopPath } = useShopPath();
  const { push } = useShopRouter();
  const { toast } = useToast();
  const orgId = access.orgId ?? '';
  const orgName = useAuthStore((s) => s.activeOrganizationName);
  const timeZone = useAuthStore((s) => s.timezone);
  const template = useShopInvoiceTemplate(kind);
  const paths = invoiceKindSubpaths(kind);
  const returnParam = useQueryParam(RETURN_QUERY_PARAM);
  const [opened, setOpened] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [pdfBusy, setPdfBusy] = useState(false);

  const ready = id !== '' && id !== '_' && orgId !== '';
  const detail = useQuery({
    queryKey: [...queryKeys.modules.shop.invoices(orgId, { detail: id, kind })],
    queryFn: ({ signal }) => apiFetch<BillDetail>(billDetailUrl(kind, id), { signal }),
    enabled: ready && (kind !== 'RETAIL' || access.retailAccess),
  });
  const bill = detail.data ?? null;
  const invoice = useMemo(() => (bill ? saleToShopInvoice(bill, { orgName }) : null), [bill, orgName]);
  const { printInvoice, printing, PrintLayer } = useShopInvoicePrint({ invoice, invoiceKind: kind });

  // The saved-bill banner opens a bill's return panel through its address.
  const returnOpen = opened || (returnParam === '1' && access.canReturn && bill !== null);

  useEffect(() => {
    if (kind === 'RETAIL' && orgId !== '' && !access.retailAccess) push('/invoices');
  }, [kind, orgId, access.retailAccess, push]);

  const openReturn = (open: boolean) => {
    setOpened(open);
    if (!open && returnParam !== null) replaceQueryParam(RETURN_QUERY_PARAM, null);
  };

  const back = (
    <ShopNavLink href={shopPath(paths.list)} className="inline-flex items-center gap-1 text-sm text-muted-foreground hover:text-foreground">
      <ArrowLeft className="h-4 w-4" aria-hidden /> {kind === 'RETAIL' ? 'Retail invoices' : 'Tax invoices'}
    </ShopNavLink>
  );

  if (!ready || detail.isLoading) {
    return (
      <PageContainer width="wide" className="py-4">
        <p className="flex items-center gap-2 py-10 text-sm text-muted-foreground">
          <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> Loading invoice...
        </p>
      </PageContainer>
    );
  }
  if (detail.error || !bill || !invoice) {
    const message = detail.error ? failureTextOf(detail.error, 'Failed to load invoice') : 'Invoice not found';
    return (
      <PageContainer width="wide" className="py-4">
        <EmptyState title={message === 'Invoice not found' || !detail.error ? 'Invoice not found' : message}>
          <ShopNavLink href={shopPath(paths.list)} className="text-sm font-medium underline">
            Back to invoices
          </ShopNavLink>
        </EmptyState>
      </PageContainer>
    );
  }

  const status = paymentStatusLabel(bill.paymentStatus);
  const partPaid = status !== null && bill.paidAmountPaise !== undefined && bill.paidAmountPaise !== null;
  const pdf = async () => {
    setPdfBusy(true);
    try {
      await downloadInvoicePreviewAsPdf({ fileName: bill.billNumber || 'invoice' });
      toast({ title: 'PDF downloaded', variant: 'success' });
    } catch (error) {
      toast({ title: 'Could not download PDF', description: failureTextOf(error, 'Try again'), variant: 'destructive' });
    } finally {
      setPdfBusy(false);
    }
  };

  return (
    <PageContainer width="wide" className="grid gap-4 py-4">
      <div className="grid gap-2">
        {back}
        <div className="flex flex-wrap items-start justify-between gap-3">
          <div className="min-w-0">
            <h1 className="flex flex-wrap items-center gap-2 text-2xl font-semibold tracking-tight">
              {bill.billNumber || 'Invoice'}
              {status ? <Badge variant="destructive">{status}</Badge> : null}
              <span className="text-xl tabular-nums">{formatINR(invoice.totalPaise)}</span>
            </h1>
            <p className="text-sm text-muted-foreground">
              {formatBillTime(invoice.createdAt, timeZone)} · {invoice.customerName || 'Walk-in'} · {methodLabel(typeof bill.paymentMethod === 'string' ? bill.paymentMethod : invoice.paymentMethod)}
            </p>
            {partPaid ? (
              <p className="text-sm">
                Paid {formatINR(bill.paidAmountPaise ?? '0')} of {formatINR(invoice.totalPaise)}
              </p>
            ) : null}
          </div>
          <div className="flex flex-wrap items-center gap-2" data-testid="bill-actions">
            <Button variant="outline" onClick={() => void pdf()} disabled={pdfBusy}>
              PDF
            </Button>
            <WhatsAppButton kind={kind} bill={bill} invoice={invoice} />
            <Button variant="outline" onClick={() => void printInvoice({ duplicateCopy: true })} disabled={printing}>
              Duplicate
            </Button>
            {access.canReturn ? (
              <>
                <Button variant="outline" onClick={() => openReturn(true)}>
                  Return
                </Button>
                <ShopNavLink href={shopPath('/returns')} className="inline-flex h-10 items-center rounded-md border px-4 text-sm">
                  History
                </ShopNavLink>
              </>
            ) : null}
            {bill.canEditInvoice ? (
              <ShopNavLink href={`${shopPath(paths.newBill)}?edit=${encodeURIComponent(bill.id)}`} className="inline-flex h-10 items-center rounded-md border px-4 text-sm">
                Edit
              </ShopNavLink>
            ) : null}
            {bill.canDeletePermanently ? (
              <Button variant="destructive" onClick={() => setDeleting(true)}>
                Delete
              </Button>
            ) : null}
          </div>
        </div>
      </div>

      {!bill.canEditInvoice && bill.editBlockedReason ? (
        <p className="-mt-2 text-xs text-muted-foreground" data-testid="edit-blocked">
          {bill.editBlockedReason}
        </p>
      ) : null}
      <div className="grid items-start gap-4 lg:grid-cols-[minmax(0,1fr)_22rem]">
        <div className="overflow-x-auto rounded-lg border bg-muted/30 p-4" data-testid="bill-preview">
          <div className="mx-auto w-fit">
            <InvoicePreviewRoot paperSize={template.paperSize} printMarginMm={template.printMarginMm} printIdentity={receiptPrintIdentity(invoice)} invoiceKind={kind} framed>
              <ShopInvoicePrint invoice={invoice} template={template} />
            </InvoicePreviewRoot>
          </div>
        </div>
        <div className="grid gap-4">
          <SalesStaffPanel bill={bill} kind={kind} />
          {access.canReturn ? (
            <InvoiceReturnPanel
              saleId={bill.id}
              billNumber={bill.billNumber}
              customerName={bill.customerName as string | null | undefined}
              hideActions
              returnOpen={returnOpen}
              onReturnOpenChange={openReturn}
              onCompleted={() => void detail.refetch()}
            />
          ) : null}
        </div>
      </div>
      {deleting ? <DeleteBillDialog bill={bill} kind={kind} onClose={() => setDeleting(false)} /> : null}
      <PrintLayer />
    </PageContainer>
  );
}

/** One saved bill in its printed form, with its actions, sales staff and returns. */
export function InvoiceDetailPage({ fixedKind }: { fixedKind: ShopInvoiceKind }) {
  return (
    <ModuleGate moduleKey="shop_sales">
      <InvoiceDetail kind={normalizeShopInvoiceKind(fixedKind)} />
    </ModuleGate>
  );
}
