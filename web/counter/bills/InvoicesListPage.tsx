'use client';

import { useEffect, useMemo, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Loader2, Receipt } from 'lucide-react';
import { apiFetch, BRANCH_ALL, queryKeys, useInfiniteShopList } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { ModuleGate } from '@/foundation/org';
import { useShopBranchConfig } from '@/foundation/branch';
import { useAuthStore } from '@/foundation/session';
import { useActiveBranch, useShopPath, useShopRouter } from '@/foundation/shell';
import {
  Badge,
  Button,
  Card,
  CardContent,
  EmptyState,
  Input,
  LoadMoreTrigger,
  PageContainer,
  PageHeader,
  ShopNavLink,
  useToast,
} from '@/foundation/ui';
import { invoiceKindApiBase, invoiceKindSubpaths, type SaleListRow } from '@/counter/invoice';
import { resolveInvoiceAdminPolicy, type ShopInvoiceKind } from '@/counter/settings';
import { failureTextOf } from '@/counter/submit';
import { billListEmptyTexts, billListHeading, showsInvoiceSettingsAction, billListLoadingText, billListUrl, methodLabel, rowsOfKind } from './billList';
import { billDetailSubpath } from './billPaths';
import { formatBillTime } from './billTime';
import { CashierSummary } from './CashierSummary';
import { bulkDeleteOutcome, bulkDeleteTexts, canBulkDelete, isInsideDeleteWindow } from './invoiceDelete';
import { TypedDeleteDialog } from './TypedDeleteDialog';
import { replaceQueryParam, useQueryParam } from './useQueryParam';
import { useBillAccess } from './useBillAccess';
import { useWhatsAppConfig } from './WhatsAppButton';

/** A row of the list as the cloud sends it: the local row's fields and a few more. */
export type BillListRow = SaleListRow & {
  branchName?: string | null;
  branchCode?: string | null;
  staffCorrection?: { correctedAt?: string | null } | null;
  whatsappStatus?: string | null;
  whatsappErrorMessage?: string | null;
};

export interface BulkDeleteAnswer {
  deleted: string[];
  errors: unknown[];
}

function TodayTile({ kind, orgId }: { kind: ShopInvoiceKind; orgId: string }) {
  const today = useQuery({
    queryKey: [...queryKeys.modules.shop.dashboard(orgId, { period: 'today', kind })],
    queryFn: ({ signal }) => apiFetch<{ salesPaise?: string }>(`/api/v1/shop/dashboard?period=today&invoiceKind=${kind}`, { signal }),
    staleTime: 30_000,
  });
  return (
    <Card className="mb-4 w-full max-w-xs" data-testid="today-sales">
      <CardContent className="p-4">
        <div className="text-sm text-muted-foreground">Today</div>
        <div className="text-2xl font-semibold tabular-nums">{today.data ? formatINR(today.data.salesPaise ?? '0') : '—'}</div>
      </CardContent>
    </Card>
  );
}

function DeleteDialog({ ids, onClose, onDone, kind }: { ids: string[]; onClose: () => void; onDone: () => void; kind: ShopInvoiceKind }) {
  const { toast } = useToast();
  const [busy, setBusy] = useState(false);
  const texts = bulkDeleteTexts(ids.length);
  const run = async () => {
    setBusy(true);
    try {
      const answer = await apiFetch<BulkDeleteAnswer>(`${invoiceKindApiBase(kind)}/bulk-delete`, { method: 'POST', body: JSON.stringify({ ids }) });
      toast({ ...bulkDeleteOutcome(answer.deleted?.length ?? 0, answer.errors?.length ?? 0), variant: 'success' });
      onDone();
    } catch (error) {
      toast({ title: 'Could not delete invoices', description: failureTextOf(error, 'Try again'), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };
  return <TypedDeleteDialog texts={texts} busy={busy} onClose={onClose} onConfirm={() => void run()} />;
}

function RetailNotAvailable() {
  const { push } = useShopRouter();
  const { shopPath } = useShopPath();
  useEffect(() => {
    const timer = setTimeout(() => push('/invoices'), 1500);
    return () => clearTimeout(timer);
  }, [push]);
  return (
    <EmptyState title="Retail invoice history is not available.">
      <ShopNavLink href={shopPath('/invoices')} className="text-sm font-medium underline">
        Back to tax invoices
      </ShopNavLink>
    </EmptyState>
  );
}

function InvoicesList({ kind }: { kind: ShopInvoiceKind }) {
  const access = useBillAccess();
  const { shopPath } = useShopPath();
  const client = useQueryClient();
  const timeZone = useAuthStore((s) => s.timezone);
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const policy = useMemo(() => resolveInvoiceAdminPolicy(settings), [settings]);
  const pageCustomer = useQueryParam('customerId');
  const cashierToday = useQueryParam('cashierToday') === '1';
  const [search, setSearch] = useState('');
  const [picked, setPicked] = useState<{ id: string; name: string | null } | null>(null);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [deleting, setDeleting] = useState(false);
  const orgId = access.orgId ?? '';
  const paths = invoiceKindSubpaths(kind);

  // A customer picked in the table wins over the one the page was opened with.
  const customer = picked ?? (pageCustomer ? { id: pageCustomer, name: null } : null);
  const clearCustomer = () => {
    setPicked(null);
    if (pageCustomer) replaceQueryParam('customerId', null);
  };

  const customerId = access.cashier ? null : (customer?.id ?? null);
  const filter = { kind, cashier: access.cashier, customerId, cashierToday };
  const list = useInfiniteShopList<BillListRow>({
    queryKey: [...queryKeys.modules.shop.invoices(orgId, filter)],
    buildUrl: (cursor, text) => billListUrl({ ...filter, search: text }, cursor),
    enabled: orgId !== '',
    search,
  });
  const rows = rowsOfKind(list.items, kind);
  const heading = billListHeading(kind, access.cashier);
  const searching = search.trim() !== '';
  const deletable = canBulkDelete(kind, access.canManage, policy);
  const selectable = (row: BillListRow) => deletable && isInsideDeleteWindow(row.createdAt, policy);
  // The branch of each bill matters only while the list holds every branch's bills.
  const activeBranchId = useActiveBranch().branchId;
  const showBranch = activeBranchId === BRANCH_ALL;
  const staffId = useAuthStore((s) => s.linkedStaffId);
  const branches = useShopBranchConfig().data?.branches ?? [];
  const showSettings = showsInvoiceSettingsAction(access.canManage, branches, activeBranchId, staffId);
  const showWhatsApp = useWhatsAppConfig(orgId).data?.autoSendInvoices === true;

  const refresh = () => {
    setSelected(new Set());
    setDeleting(false);
    void client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.invoices(orgId).slice(0, 4)] });
    void client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.inventory(orgId).slice(0, 4)] });
    // Today's figure counted the deleted bills too.
    void client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.dashboard(orgId).slice(0, 4)] });
  };

  if (kind === 'RETAIL' && !access.retailAccess && !access.cashier) return <RetailNotAvailable />;

  const toggle = (id: string) =>
    setSelected((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  const actions = (
    <>
      {access.canSeeCustomers ? (
        <ShopNavLink href={shopPath('/customers')} className="inline-flex h-9 items-center rounded-md border px-3 text-sm">
          Customers
        </ShopNavLink>
      ) : null}
      {showSettings ? (
        <ShopNavLink href={shopPath(paths.settings)} className="inline-flex h-9 items-center rounded-md border px-3 text-sm">
          Invoice settings
        </ShopNavLink>
      ) : null}
      {kind === 'RETAIL' ? (
        <ShopNavLink href={shopPath('/invoices')} className="inline-flex h-9 items-center rounded-md border px-3 text-sm">
          Tax invoices
        </ShopNavLink>
      ) : null}
      {access.canBill ? (
        <ShopNavLink href={shopPath('/invoices/new')} className="inline-flex h-9 items-center rounded-md bg-primary px-3 text-sm text-primary-foreground">
          New tax invoice
        </ShopNavLink>
      ) : null}
      {access.canBill && access.retailAccess ? (
        <ShopNavLink href={shopPath('/invoices/retail/new')} className="inline-flex h-9 items-center rounded-md border px-3 text-sm">
          New retail invoice
        </ShopNavLink>
      ) : null}
    </>
  );

  return (
    <PageContainer width="wide" className="py-4">
      <PageHeader
        title={
          <>
            {heading.title}
            {searching && !list.isLoading ? <span className="ml-2 text-base font-normal text-muted-foreground">({rows.length} loaded)</span> : null}
          </>
        }
        description={heading.description}
        actions={actions}
      />
      {access.cashier && kind === 'TAX' ? <CashierSummary orgId={orgId} /> : null}
      {!access.cashier && orgId ? <TodayTile kind={kind} orgId={orgId} /> : null}

      <div className="mb-3 flex flex-wrap items-center gap-2">
        <Input
          className="max-w-sm"
          aria-label={access.cashier ? 'Search bill number' : 'Search invoice or customer'}
          placeholder={access.cashier ? 'Search bill number' : 'Search invoice or customer'}
          value={search}
          onChange={(event) => {
            setSearch(event.target.value);
            if (customer) clearCustomer();
          }}
        />
        {customerId ? (
          <span className="flex items-center gap-2 text-sm">
            <Badge variant="secondary">Filtered by customer{customer?.name ? `: ${customer.name}` : ''}</Badge>
            <Button
              size="sm"
              variant="ghost"
              onClick={clearCustomer}
            >
              Clear filter
            </Button>
          </span>
        ) : null}
        {list.isSearchPending ? <Loader2 className="h-4 w-4 animate-spin text-muted-foreground" aria-hidden /> : null}
      </div>

      {deletable && selected.size > 0 ? (
        <div className="mb-3 flex items-center gap-2 rounded-md border bg-muted/40 px-3 py-2 text-sm" data-testid="selection-bar">
          <span>{selected.size} selected</span>
          <Button size="sm" variant="destructive" onClick={() => setDeleting(true)}>
            Delete permanently
          </Button>
          <Button size="sm" variant="ghost" onClick={() => setSelected(new Set())}>
            Clear selection
          </Button>
        </div>
      ) : null}

      {list.isLoading ? (
        <div className="flex items-center gap-2 py-10 text-sm text-muted-foreground">
          <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> {billListLoadingText(kind)}
        </div>
      ) : list.error ? (
        <p className="py-6 text-sm text-destructive">{list.error.message || 'Failed to load invoices'}</p>
      ) : rows.length === 0 ? (
        <EmptyState icon={Receipt} {...billListEmptyTexts(kind, access.cashier, searching)}>
          {!searching && access.canBill ? (
            <ShopNavLink href={shopPath(paths.newBill)} className="inline-flex h-9 items-center rounded-md bg-primary px-3 text-sm text-primary-foreground">
              {kind === 'RETAIL' ? 'New retail invoice' : 'New tax invoice'}
            </ShopNavLink>
          ) : null}
        </EmptyState>
      ) : (
        <>
        <ul className="grid gap-2 md:hidden" data-testid="bill-cards">
          {rows.map((row) => (
            <li key={row.id}>
              <ShopNavLink href={shopPath(billDetailSubpath(kind, row.id))} className="flex items-start justify-between gap-3 rounded-lg border p-3 text-sm hover:bg-accent">
                <span className="min-w-0">
                  <span className="block font-medium">{row.billNumber || row.id.slice(0, 8)}</span>
                  <span className="block truncate text-muted-foreground">{row.customerName || 'Walk-in'}</span>
                </span>
                <span className="text-right">
                  <span className="block font-medium tabular-nums">{formatINR(row.totalPaise)}</span>
                  <span className="block text-xs text-muted-foreground">{methodLabel(row.paymentMethod)}</span>
                </span>
              </ShopNavLink>
            </li>
          ))}
        </ul>
        <div className="hidden overflow-x-auto rounded-lg border md:block">
          <table className="w-full text-sm" data-testid="bill-list">
            <thead className="bg-muted/50 text-left text-xs uppercase text-muted-foreground">
              <tr>
                {deletable ? (
                  <th className="w-8 px-3 py-2">
                    <input
                      type="checkbox"
                      aria-label="Select all"
                      checked={rows.filter(selectable).length > 0 && rows.filter(selectable).every((row) => selected.has(row.id))}
                      onChange={(event) => setSelected(event.target.checked ? new Set(rows.filter(selectable).map((row) => row.id)) : new Set())}
                    />
                  </th>
                ) : null}
                <th className="px-3 py-2">Bill #</th>
                {showBranch ? <th className="px-3 py-2">Branch</th> : null}
                {!access.cashier ? <th className="px-3 py-2">Date</th> : null}
                {access.canSeeCustomers ? <th className="px-3 py-2">Customer</th> : null}
                {!access.cashier ? <th className="px-3 py-2">Payment</th> : null}
                {!access.cashier ? <th className="px-3 py-2">Sold by</th> : null}
                {showWhatsApp ? <th className="px-3 py-2">WhatsApp</th> : null}
                <th className="px-3 py-2 text-right">Total</th>
                <th className="px-3 py-2 text-right">Actions</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((row) => (
                <tr key={row.id} className="border-t" data-testid="bill-row">
                  {deletable ? (
                    <td className="px-3 py-2">
                      <input type="checkbox" aria-label={`Select ${row.billNumber}`} disabled={!selectable(row)} checked={selected.has(row.id)} onChange={() => toggle(row.id)} />
                    </td>
                  ) : null}
                  <td className="px-3 py-2 font-medium">
                    <div className="flex flex-wrap items-center gap-1">
                      <span>{row.billNumber || row.id.slice(0, 8)}</span>
                      {row._pendingSync ? <Badge variant="outline">Sync pending</Badge> : null}
                      {row.staffCorrection?.correctedAt ? <Badge variant="outline">Staff updated by owner</Badge> : null}
                      {row.isExchangeBill ? <Badge variant="secondary">Exchange</Badge> : null}
                    </div>
                    {access.cashier ? <div className="text-xs text-muted-foreground">{formatBillTime(row.createdAt, timeZone)}</div> : null}
                  </td>
                  {showBranch ? <td className="px-3 py-2">{row.branchName || row.branchCode || '—'}</td> : null}
                  {!access.cashier ? <td className="whitespace-nowrap px-3 py-2">{formatBillTime(row.createdAt, timeZone)}</td> : null}
                  {access.canSeeCustomers ? (
                    <td className="px-3 py-2">
                      {row.customerId ? (
                        <button type="button" className="text-left hover:underline" onClick={() => setPicked({ id: row.customerId!, name: row.customerName })}>
                          {row.customerName || 'Walk-in'}
                        </button>
                      ) : (
                        <span>{row.customerName || 'Walk-in'}</span>
                      )}
                      {row.customerPhone ? <div className="text-xs text-muted-foreground">{row.customerPhone}</div> : null}
                    </td>
                  ) : null}
                  {!access.cashier ? <td className="px-3 py-2">{methodLabel(row.paymentMethod)}</td> : null}
                  {!access.cashier ? <td className="px-3 py-2">{row.salesBoyName || '—'}</td> : null}
                  {showWhatsApp ? (
                    <td className="px-3 py-2 text-xs" title={row.whatsappErrorMessage ?? undefined}>
                      {row.whatsappStatus ? row.whatsappStatus.replace(/_/g, ' ').toLowerCase() : '—'}
                    </td>
                  ) : null}
                  <td className="px-3 py-2 text-right tabular-nums">{formatINR(row.totalPaise)}</td>
                  <td className="px-3 py-2 text-right">
                    <ShopNavLink href={shopPath(billDetailSubpath(kind, row.id))} className="text-sm font-medium text-primary hover:underline">
                      {access.cashier ? 'View items' : 'View / Print'}
                    </ShopNavLink>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <LoadMoreTrigger hasMore={list.hasNextPage} isLoading={list.isFetchingNextPage} onLoadMore={() => void list.fetchNextPage()} />
        </>
      )}
      {deleting ? <DeleteDialog ids={[...selected]} kind={kind} onClose={() => setDeleting(false)} onDone={refresh} /> : null}
    </PageContainer>
  );
}

/** The saved bills of one kind, newest first, read page by page. */
export function InvoicesListPage({ fixedKind }: { fixedKind: ShopInvoiceKind }) {
  return (
    <ModuleGate moduleKey="shop_sales">
      <InvoicesList kind={fixedKind} />
    </ModuleGate>
  );
}
