'use client';

import { useSearchParams } from 'next/navigation';
import { useState } from 'react';
import { BundledShellLink, Card, CardContent, FormFeedback, Input, PageLoader } from '@/foundation';
import { OpsDataTable, OpsPageHeader, type OpsColumn } from './OpsDataTable';
import { OPS_PATHS, formatBytes, opsCustomerHref } from './opsModel';
import { useOpsSearch } from './useOpsSearch';

export interface OpsOrganizationRow {
  id: string;
  name: string;
  businessType: string;
  shopSector: string | null;
  members: { role?: string; user: { name: string; email: string; phone: string | null } }[];
  storageUsedBytes: number;
}

const owner = (row: OpsOrganizationRow) => row.members[0]?.user ?? null;

const COLUMNS: readonly OpsColumn<OpsOrganizationRow>[] = [
  {
    key: 'org',
    header: 'Organization',
    hideLabelOnMobile: true,
    cell: (row) => (
      <div>
        <BundledShellLink className="font-medium hover:underline" href={opsCustomerHref(row.id)}>
          {row.name}
        </BundledShellLink>
        <p className="text-xs text-muted-foreground">
          {row.businessType}
          {row.shopSector ? ` · ${row.shopSector}` : ''}
        </p>
      </div>
    ),
    searchable: (row) => [row.name, row.businessType, owner(row)?.email],
  },
  {
    key: 'owner',
    header: 'Owner',
    cell: (row) => (
      <div>
        <p>{owner(row)?.name || '—'}</p>
        <p className="text-xs text-muted-foreground">{owner(row)?.email ?? ''}</p>
      </div>
    ),
    searchable: (row) => [owner(row)?.name, owner(row)?.email, owner(row)?.phone],
  },
  { key: 'storage', header: 'Storage', cell: (row) => formatBytes(row.storageUsedBytes) },
];

export function OpsOrganizationsPage() {
  const params = useSearchParams();
  const fromAddress = params?.get('q') ?? '';
  const [q, setQ] = useState(fromAddress);
  // A new search from the top bar fills the server search.
  const [seenAddress, setSeenAddress] = useState(fromAddress);
  if (seenAddress !== fromAddress) {
    setSeenAddress(fromAddress);
    setQ(fromAddress);
  }
  const { items, loading, error } = useOpsSearch<OpsOrganizationRow>(q, OPS_PATHS.organizations, 'Failed to load organizations');
  return (
    <div>
      <OpsPageHeader title="Organizations" description="Search and filter customer organizations. Owner contact only — no shop financial data." />
      <Card>
        <CardContent className="space-y-3 pt-4">
          <Input placeholder="Server search…" aria-label="Server search…" value={q} onChange={(event) => setQ(event.target.value)} />
          {error ? <FormFeedback error={error} /> : null}
          {loading && items.length === 0 && !error ? (
            <PageLoader label="Loading organizations…" className="min-h-[12rem]" />
          ) : (
            <OpsDataTable
              rows={items}
              columns={COLUMNS}
              rowKey={(row) => row.id}
              searchPlaceholder="Filter loaded results…"
              emptyMessage="No organizations match your filters."
            />
          )}
        </CardContent>
      </Card>
    </div>
  );
}
