'use client';

import type { ComponentType } from 'react';
import { useQuery } from '@tanstack/react-query';
import { ArrowLeft } from 'lucide-react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useNativeRouteParam, useShopPath } from '@/foundation/shell';
import { Card, CardContent, PageContainer, PageHeader, ShopNavLink } from '@/foundation/ui';
import { payableSuffix, postedBillsLabel, SUPPLIER_LEDGER_EMPTY, supplierAccountNumber, type SupplierSummary } from './supplierRules';
import { recordPath } from '../purchases/recordPath';

/** What the supplier page hands the ledger view (the books' general-ledger page). */
export interface SupplierLedgerBookInput {
  accountName: string;
  accountGroup: string;
  accountNumber: string;
  nature: 'CREDIT';
  folioNumber: number;
  lines: { id: string; date: string | null; particulars: string | null; narration: string | null; voucherType: string | null; voucherNo: string | null; debitPaise: string; creditPaise: string; balancePaise: string; href: string | null }[];
  emptyDescription: string;
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <Card>
      <CardContent className="p-4">
        <p className="text-xs text-muted-foreground">{label}</p>
        <p className="text-lg font-semibold tabular-nums">{value}</p>
      </CardContent>
    </Card>
  );
}

function SupplierBody({ LedgerBook }: { LedgerBook: ComponentType<SupplierLedgerBookInput> }) {
  const id = useNativeRouteParam('id');
  const { shopPath } = useShopPath();
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const summary = useQuery({
    queryKey: [...queryKeys.modules.shop.suppliers(orgId), 'summary', id],
    queryFn: ({ signal }) => apiFetch<SupplierSummary>(`/api/v1/shop/suppliers/${encodeURIComponent(id)}/summary`, { signal }),
    enabled: orgId !== '' && id !== '' && id !== '_',
  });
  if (summary.isLoading) return <PageContainer><p className="text-muted-foreground">Loading supplier…</p></PageContainer>;
  const data = summary.data;
  if (!data) {
    return (
      <PageContainer>
        <p>Supplier not found.</p>
        <ShopNavLink href={shopPath('purchases')} className="underline">Back to purchases</ShopNavLink>
      </PageContainer>
    );
  }
  const { supplier, stats } = data;
  const lines = data.ledger.lines.map((line) => ({
    ...line,
    href: line.sourceId ? shopPath(recordPath('purchases', line.sourceId)) : null,
  }));
  return (
    <PageContainer>
      <ShopNavLink href={shopPath('purchases/suppliers')} className="mb-3 inline-flex items-center gap-1 text-sm text-muted-foreground hover:underline">
        <ArrowLeft className="h-4 w-4" /> All suppliers
      </ShopNavLink>
      <PageHeader title={supplier.name} description="Sundry creditors · account ledger. Cleared bills stay on this khata." />
      <Card className="mb-4">
        <CardContent className="space-y-1 p-4 text-sm">
          <h2 className="mb-1 font-semibold">Account details</h2>
          {supplier.gstNumber ? <p>GSTIN: {supplier.gstNumber}</p> : null}
          {supplier.phone ? <p>Phone: {supplier.phone}</p> : null}
          {supplier.email ? <p>Email: {supplier.email}</p> : null}
          {supplier.address ? <p>{supplier.address}</p> : null}
          {supplier.notes ? <p className="text-muted-foreground">{supplier.notes}</p> : null}
        </CardContent>
      </Card>
      <div className="mb-4 grid grid-cols-2 gap-3 lg:grid-cols-4">
        <Figure label="Purchases (Cr)" value={formatINR(stats.totalPurchasedPaise)} />
        <Figure label="Payable" value={`${formatINR(stats.outstandingPaise)} ${payableSuffix(stats.outstandingPaise)}`} />
        <Figure label="Payments (Dr)" value={formatINR(stats.totalPaidPaise)} />
        <Figure label="Posted bills" value={postedBillsLabel(stats.activePurchaseCount, stats.draftCount)} />
      </div>
      <LedgerBook
        accountName={supplier.name}
        accountGroup="Sundry creditors"
        accountNumber={supplierAccountNumber(supplier)}
        nature="CREDIT"
        folioNumber={Math.max(1, lines.length)}
        lines={lines}
        emptyDescription={SUPPLIER_LEDGER_EMPTY}
      />
    </PageContainer>
  );
}

/** One supplier's account: details, figures and its ledger page. */
export function SupplierPage({ LedgerBook }: { LedgerBook: ComponentType<SupplierLedgerBookInput> }) {
  return (
    <ModuleGate moduleKey="shop_purchases">
      <SupplierBody LedgerBook={LedgerBook} />
    </ModuleGate>
  );
}
