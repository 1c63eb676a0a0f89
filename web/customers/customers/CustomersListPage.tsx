'use client';

import { useState } from 'react';
import { apiFetchBlob, queryKeys, useInfiniteShopList } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { canManageOrg, isModuleEnabled, ModuleGate, useActiveOrgModules } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import { Badge, Button, Card, CardContent, EmptyState, Input, LoadMoreTrigger, PageContainer, PageHeader, ShopNavLink, useToast } from '@/foundation/ui';
import { recordSubpath } from '@/counter';
import { errorText, formatDay } from '../shared';
import {
  customerCountText,
  customerListUrl,
  formatCustomerLabel,
  type CustomerBillsFilter,
  type CustomerMembershipFilter,
  type CustomerSort,
} from './customerLabel';

export interface CustomerListRow {
  id: string;
  name: string;
  phone: string | null;
  gstin: string | null;
  lastSaleAt: string | null;
  totalSpendPaise: string;
  _count?: { sales?: number };
  activeMembership: { id: string; type: string; membershipNumber: string; cardNumber: string | null; expiresAt: string | null } | null;
}

function Choice<T extends string>({ label, value, options, onChange }: { label: string; value: T; options: readonly [T, string][]; onChange: (v: T) => void }) {
  return (
    <label className="flex flex-col text-xs text-muted-foreground">
      {label}
      <select className="mt-1 h-9 rounded-md border bg-background px-2 text-sm text-foreground" value={value} onChange={(e) => onChange(e.target.value as T)}>
        {options.map(([key, text]) => (
          <option key={key} value={key}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}

/** Saves the cloud's export under its name (the shell's downloads take it inside the shell). */
async function downloadExport(): Promise<void> {
  const blob = await apiFetchBlob('/api/v1/shop/customers/export');
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = 'shop-customers.csv';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

function CustomersList() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const role = useAuthStore((s) => s.role);
  const { enabledModules } = useActiveOrgModules();
  const { shopPath } = useShopPath();
  const { toast } = useToast();
  const [search, setSearch] = useState('');
  const [membership, setMembership] = useState<CustomerMembershipFilter>('all');
  const [bills, setBills] = useState<CustomerBillsFilter>('all');
  const [sort, setSort] = useState<CustomerSort>('lastSale');
  const [sortDir, setSortDir] = useState<'asc' | 'desc'>('desc');
  const membershipModule = isModuleEnabled(enabledModules, 'shop_membership');
  const filter = { membership, bills, sort, sortDir, membershipModule };
  const list = useInfiniteShopList<CustomerListRow>({
    queryKey: [...queryKeys.modules.shop.customers(orgId, filter)],
    buildUrl: (cursor, text) => customerListUrl({ ...filter, search: text }, cursor),
    enabled: orgId !== '',
    search,
  });
  const manage = canManageOrg(role);
  const searching = search.trim() !== '';
  const total = list.total ?? list.items.length;
  const exportCsv = async () => {
    try {
      await downloadExport();
    } catch (error) {
      toast({ title: 'Could not export customers', description: errorText(error, 'Try again'), variant: 'destructive' });
    }
  };
  return (
    <PageContainer width="wide" className="py-4">
      <PageHeader
        title="Customers"
        description="Saved from invoices — same name is distinguished by mobile number"
        actions={
          <>
            {manage ? (
              <Button variant="outline" onClick={() => void exportCsv()}>
                Export CSV
              </Button>
            ) : null}
            <ShopNavLink href={shopPath('/customers/top')} className="inline-flex h-9 items-center rounded-md border px-3 text-sm">
              Top customers
            </ShopNavLink>
            {membershipModule ? (
              <ShopNavLink href={shopPath('/customers/members')} className="inline-flex h-9 items-center rounded-md border px-3 text-sm">
                All members
              </ShopNavLink>
            ) : null}
          </>
        }
      />
      <div className="mb-4 flex flex-wrap items-end gap-3">
        <Input className="w-64" placeholder="Search name, phone or GSTIN" aria-label="Search customers" value={search} onChange={(e) => setSearch(e.target.value)} />
        {membershipModule ? (
          <Choice
            label="Membership"
            value={membership}
            onChange={setMembership}
            options={[
              ['all', 'All customers'],
              ['members', 'All members'],
              ['yearly', 'Yearly members'],
              ['lifetime', 'Exclusive members'],
              ['none', 'Non-members'],
            ]}
          />
        ) : null}
        <Choice
          label="Bills"
          value={bills}
          onChange={setBills}
          options={[
            ['all', 'All bills'],
            ['with_bills', 'Has bills'],
            ['without_bills', 'No bills yet'],
          ]}
        />
        <Choice
          label="Sort"
          value={sort}
          onChange={setSort}
          options={[
            ['lastSale', 'Last bill'],
            ['name', 'Name'],
            ['bills', 'Bill count'],
            ['amount', 'Amount spent'],
          ]}
        />
        <Choice
          label="Direction"
          value={sortDir}
          onChange={setSortDir}
          options={[
            ['desc', 'Descending'],
            ['asc', 'Ascending'],
          ]}
        />
      </div>
      {list.isLoading ? (
        <p className="text-sm text-muted-foreground">Loading customers...</p>
      ) : list.error ? (
        <p className="text-sm text-destructive">{errorText(list.error, 'Failed to load customers')}</p>
      ) : list.items.length === 0 ? (
        searching ? (
          <EmptyState title="No customers match your search" description="Try a different name or phone number." />
        ) : (
          <EmptyState title="No customers yet" description="Customers appear here when you bill someone with a name." />
        )
      ) : (
        <Card>
          <CardContent className="p-0">
            <h2 className="px-4 pt-3 text-sm font-medium text-muted-foreground" data-testid="customer-count">
              {customerCountText(total)}
            </h2>
            <div className="overflow-x-auto">
              <table className="w-full text-sm">
                <thead className="text-left text-muted-foreground">
                  <tr>
                    <th className="px-4 py-2">Customer</th>
                    <th className="px-4 py-2">GSTIN</th>
                    <th className="px-4 py-2 text-right">Invoices</th>
                    <th className="px-4 py-2 text-right">Amount</th>
                    <th className="px-4 py-2">Last bill</th>
                    <th className="px-4 py-2">Actions</th>
                  </tr>
                </thead>
                <tbody>
                  {list.items.map((row) => (
                    <tr key={row.id} className="border-t" data-testid="customer-row">
                      <td className="px-4 py-2">
                        {formatCustomerLabel(row)}
                        {row.activeMembership ? (
                          <Badge className="ml-2" variant="secondary">
                            Member #{row.activeMembership.membershipNumber}
                          </Badge>
                        ) : null}
                      </td>
                      <td className="px-4 py-2">{row.gstin ?? '—'}</td>
                      <td className="px-4 py-2 text-right tabular-nums">{row._count?.sales ?? 0}</td>
                      <td className="px-4 py-2 text-right tabular-nums">{formatINR(row.totalSpendPaise)}</td>
                      <td className="px-4 py-2">{formatDay(row.lastSaleAt)}</td>
                      <td className="space-x-3 whitespace-nowrap px-4 py-2">
                        <ShopNavLink href={shopPath(recordSubpath('/customers', row.id))} className="underline">
                          View profile
                        </ShopNavLink>
                        <ShopNavLink href={shopPath(`/invoices?customerId=${encodeURIComponent(row.id)}`)} className="underline">
                          View bills
                        </ShopNavLink>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
            <LoadMoreTrigger hasMore={list.hasNextPage} isLoading={list.isFetchingNextPage} onLoadMore={() => void list.fetchNextPage()} />
          </CardContent>
        </Card>
      )}
    </PageContainer>
  );
}

export function CustomersListPage() {
  return (
    <ModuleGate moduleKey="shop_sales">
      <CustomersList />
    </ModuleGate>
  );
}
