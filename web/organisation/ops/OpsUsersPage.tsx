'use client';

import { useState } from 'react';
import { BundledShellLink, Badge, Card, CardContent, CardHeader, CardTitle, FormFeedback, Input, PageLoader } from '@/foundation';
import { OpsPageHeader } from './OpsDataTable';
import { OPS_PATHS, formatDate, formatTime, opsCustomerHref, readableCode, userStatusVariant } from './opsModel';
import { useOpsSearch } from './useOpsSearch';

interface OpsUserRow {
  id: string;
  user: { name: string; email: string; lastLoginAt: string | null };
  role: string | null;
  organization: { id: string; name: string } | null;
  status: string;
  joinedAt: string | null;
}

export function OpsUsersPage() {
  const [q, setQ] = useState('');
  const { items, loading, error } = useOpsSearch<OpsUserRow>(q, OPS_PATHS.users, 'Failed to load users');
  return (
    <div>
      <OpsPageHeader title="Users" description="Every person on the platform with their organization and role." />
      <Input
        className="mb-3 max-w-md"
        placeholder="Search name, email, phone, or organization…"
        aria-label="Search name, email, phone, or organization…"
        value={q}
        onChange={(event) => setQ(event.target.value)}
      />
      <Card>
        <CardHeader>
          <CardTitle>Platform users</CardTitle>
        </CardHeader>
        <CardContent>
          {error ? <FormFeedback error={error} /> : null}
          {loading && items.length === 0 ? <PageLoader label="Loading users…" className="min-h-[12rem]" /> : null}
          {!loading && items.length === 0 && !error ? <p className="py-6 text-center text-sm text-muted-foreground">No users match that search.</p> : null}
          {items.length > 0 ? (
            <div className="overflow-x-auto">
              <table className="w-full min-w-[640px] text-sm">
                <thead>
                  <tr className="border-b text-left text-xs uppercase text-muted-foreground">
                    {['Person', 'Role', 'Organization', 'Status', 'Joined', 'Last login'].map((h) => (
                      <th key={h} className="px-2 py-2 font-medium">
                        {h}
                      </th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {items.map((row) => (
                    <tr key={row.id} className="border-b last:border-b-0">
                      <td className="px-2 py-2">
                        <p className="font-medium">{row.user.name}</p>
                        <p className="text-xs text-muted-foreground">{row.user.email}</p>
                      </td>
                      <td className="px-2 py-2">{readableCode(row.role)}</td>
                      <td className="px-2 py-2">
                        {row.organization ? (
                          <BundledShellLink className="hover:underline" href={opsCustomerHref(row.organization.id)}>
                            {row.organization.name}
                          </BundledShellLink>
                        ) : (
                          '—'
                        )}
                      </td>
                      <td className="px-2 py-2">
                        <Badge className="whitespace-nowrap" variant={userStatusVariant(row.status)}>
                          {readableCode(row.status)}
                        </Badge>
                      </td>
                      <td className="px-2 py-2">{formatDate(row.joinedAt)}</td>
                      <td className="px-2 py-2">{formatTime(row.user.lastLoginAt)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          ) : null}
        </CardContent>
      </Card>
    </div>
  );
}
