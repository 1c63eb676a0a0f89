'use client';

import { formatINR } from '@/foundation/format';
import { useNativeRouteParam } from '@/foundation/shell';
import { queryKeys } from '@/foundation/api';
import { BundledShellLinkButton, Card, CardContent, PageContainer } from '../projects/projectKit';
import { ProjectTabs } from '../projects/projectRecord';
import { projectPath, useOrgId, useProjectNavigation, useProjectPart } from '../projects/useProjects';

interface VendorLedger {
  vendor: { name: string };
  project?: { id: string; name: string };
  totalPaid: string;
  entries: { date: string | null; description: string | null; paymentPaise: string }[];
}

/** Only money given shows; a bill alone is no payment. */
export function paymentEntries(entries: VendorLedger['entries']): VendorLedger['entries'] {
  return entries.filter((e) => BigInt(/^-?\d+$/.test(e.paymentPaise) ? e.paymentPaise : '0') > 0n);
}

function shortDate(value: string | null): string {
  if (!value) return '—';
  const d = new Date(`${value.slice(0, 10)}T00:00:00Z`);
  return Number.isNaN(d.getTime()) ? value : d.toLocaleDateString('en-IN', { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' });
}

export function VendorPage() {
  const projectId = useNativeRouteParam('id', 0);
  const vendorId = useNativeRouteParam('vendorId', 1);
  const orgId = useOrgId();
  const { replace } = useProjectNavigation();
  const ready = projectId !== '_' && vendorId !== '_' && projectId !== '' && vendorId !== '';
  const ledger = useProjectPart<VendorLedger>(
    queryKeys.projectVendorLedger(orgId, projectId, vendorId),
    `/api/v1/vendors/${encodeURIComponent(vendorId)}/ledger?projectId=${encodeURIComponent(projectId)}`,
    ready,
  );
  // The identifiers the page was opened with, as it read them (the shell's link checks read them back).
  const route = (
    <>
      <output data-route-param="id" className="sr-only">{projectId}</output>
      <output data-route-param="vendorId" className="sr-only">{vendorId}</output>
    </>
  );
  if (!ready || ledger.isLoading) return <PageContainer>{route}<p className="text-sm text-muted-foreground">Loading vendor...</p></PageContainer>;
  const data = ledger.data;
  if (!data) return <PageContainer>{route}<p className="text-sm text-destructive">{ledger.error instanceof Error ? ledger.error.message : 'Could not load this vendor'}</p></PageContainer>;
  const name = data.vendor.name;
  const paid = paymentEntries(data.entries);
  const query = `?projectId=${encodeURIComponent(projectId)}&vendorId=${encodeURIComponent(vendorId)}`;
  return (
    <PageContainer className="max-w-3xl">
      {route}
      <BundledShellLinkButton href={projectPath(projectId, '?tab=vendors')} variant="link" className="px-0">← Back to vendors</BundledShellLinkButton>
      <h1 className="text-2xl font-semibold">{name}</h1>
      <p className="mb-3 text-sm text-muted-foreground">{data.project?.name ?? ''}</p>
      <div className="mb-4 flex flex-wrap gap-1 border-b pb-2 text-sm" role="tablist">
        {ProjectTabs.map((t) => (
          <button key={t.id} type="button" role="tab" aria-selected={t.id === 'vendors'} className={`rounded px-3 py-1 ${t.id === 'vendors' ? 'bg-primary text-primary-foreground' : 'hover:bg-muted'}`}
            onClick={() => replace(projectPath(projectId, t.id === 'overview' ? '' : `?tab=${t.id}`))}>
            {t.label}
          </button>
        ))}
      </div>
      <Card className="mb-4">
        <CardContent className="p-4">
          <p className="text-sm text-muted-foreground">{name} got from you</p>
          <p className="text-2xl font-semibold tabular-nums">{formatINR(data.totalPaid)}</p>
        </CardContent>
      </Card>
      <h2 className="font-semibold">What you gave</h2>
      <p className="mb-2 text-sm text-muted-foreground">Each line is money you paid, with the date.</p>
      {paid.length === 0 ? (
        <p className="rounded-lg border border-dashed p-4 text-sm text-muted-foreground">No payments yet. Tap below when you give money to {name}.</p>
      ) : (
        <ul className="divide-y rounded-lg border">
          {paid.map((e, i) => (
            <li key={i} className="flex justify-between gap-3 p-3 text-sm">
              <span><span className="text-muted-foreground">{shortDate(e.date)}</span> · {e.description ?? '—'}</span>
              <span className="font-semibold tabular-nums">{formatINR(e.paymentPaise)}</span>
            </li>
          ))}
        </ul>
      )}
      <div className="mt-4 flex flex-wrap gap-2">
        <BundledShellLinkButton href={`/payments/new${query}`}>Give money to {name}</BundledShellLinkButton>
        <BundledShellLinkButton href={`/expenses/new${query}`} variant="outline">Add a bill</BundledShellLinkButton>
      </div>
    </PageContainer>
  );
}
