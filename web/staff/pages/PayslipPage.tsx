'use client';

import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { useAuthStore } from '@/foundation/session';
import { useNativeRouteParam } from '@/foundation/shell';
import { Button, PageContainer, PageLoader, ShopNavLink } from '@/foundation/ui';
import type { PayrollRecord } from '../payroll/payrollRecord';

/** One member's month of pay, for paper: the buttons stay off the printout. */
export function PayslipPage() {
  const id = useNativeRouteParam('id', 0);
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const orgName = useAuthStore((s) => s.activeOrganizationName);
  const slip = useQuery({
    queryKey: [...queryKeys.org(orgId), 'staff', 'payslip', id],
    queryFn: () => apiFetch<PayrollRecord>(`/api/v1/staff/payroll/${encodeURIComponent(id)}`),
    enabled: orgId !== '' && id !== '' && id !== '_',
    retry: false,
  });
  if (id === '_' || (slip.isPending && id !== '')) return <PageLoader label="Loading payslip..." />;
  const r = slip.data;
  if (!r) {
    return (
      <PageContainer>
        <p className="font-medium">Payslip not found</p>
        <ShopNavLink href="/staff" className="text-sm underline">
          Back
        </ShopNavLink>
      </PageContainer>
    );
  }
  const rows: [string, number][] = [
    ['Present', r.presentDays],
    ['Half days', r.halfDays],
    ['Absent', r.absentDays],
    ['Days in month', r.workingDays],
  ];
  return (
    <PageContainer>
      <div className="mb-4 flex gap-2 print:hidden">
        <ShopNavLink href="/staff" className="inline-flex h-9 items-center rounded-md border px-3 text-sm font-medium">
          Back
        </ShopNavLink>
        <Button onClick={() => window.print()}>Print</Button>
      </div>
      <article className="mx-auto grid max-w-md gap-3 rounded-lg border bg-card p-6 print:border-0" data-testid="payslip">
        <h1 className="text-xl font-semibold">Payslip</h1>
        <p className="font-medium">{orgName}</p>
        <div>
          <p className="font-medium">{r.staff.name}</p>
          {r.staff.roleTitle ? <p className="text-sm text-muted-foreground">{r.staff.roleTitle}</p> : null}
        </div>
        <p className="text-sm">
          Period: {r.month}/{r.year}
        </p>
        <dl className="grid gap-1 text-sm">
          {rows.map(([label, value]) => (
            <div key={label} className="flex justify-between">
              <dt>{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
        <div className="flex justify-between border-t pt-2 text-lg font-semibold">
          <span>Net pay</span>
          <span>{formatINR(r.finalAmountPaise)}</span>
        </div>
      </article>
    </PageContainer>
  );
}
