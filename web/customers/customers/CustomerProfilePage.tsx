'use client';

import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { canManageOrg, hasPermission, isModuleEnabled, ModuleGate, moduleLabel, useActiveOrgModules, type Permission } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useNativeRouteParam, useShopPath, useShopRouter } from '@/foundation/shell';
import {
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
  Input,
  Label,
  PageContainer,
  PageHeader,
} from '@/foundation/ui';
import type { MembershipProgram } from '../membership';
import { errorText, formatDay } from '../shared';
import { customerEditBody, formatCustomerLabel } from './customerLabel';
import { EnrollDialog, ExtendDialog, TopUpDialog } from './ProfileDialogs';

interface ShopCustomer {
  id: string;
  name: string;
  phone: string | null;
  gstin: string | null;
}

interface EngagementSummary {
  membership: {
    status: string;
    membershipId?: string | null;
    type?: string | null;
    membershipNumber: string | null;
    cardNumber: string | null;
    name: string | null;
    discountLabel: string | null;
    expiresAt: string | null;
    isLifetime: boolean;
  } | null;
  loyalty: { enabled: boolean; balancePoints: number; lifetimeEarned: number; lifetimeRedeemed: number; redeemValueRupees: number } | null;
  wallet: { enabled: boolean; balancePaise: string; isActive: boolean } | null;
  giftCards: { id: string; codeLast4: string; status?: string; balancePaise?: string; balanceRupees?: number; expiresAt?: string | null }[];
}

interface LoyaltyEntry {
  id: string;
  type: string;
  createdAt: string;
  description: string | null;
  points: number;
  balanceAfter: number;
}

const DELETE_TEXT =
  'Only customers with no invoices, udhaar, membership, wallet, or loyalty balance can be removed. This cannot be undone.';

function titleCase(text: string): string {
  return text
    .toLowerCase()
    .split('_')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ');
}

function membershipBadgeVariant(status: string): 'default' | 'secondary' | 'destructive' | 'outline' {
  if (status === 'ACTIVE') return 'default';
  if (status === 'EXPIRING_SOON') return 'secondary';
  if (status === 'EXPIRED' || status === 'SUSPENDED' || status === 'CANCELLED') return 'destructive';
  return 'outline';
}

function giftCardBadgeVariant(status: string): 'default' | 'secondary' | 'destructive' {
  if (status === 'ACTIVE' || status === 'PARTIALLY_USED') return 'default';
  if (status === 'FULLY_USED' || status === 'EXPIRED') return 'secondary';
  return 'destructive';
}

function Panel({
  moduleKey,
  permission,
  title,
  children,
}: {
  moduleKey: string;
  permission: Permission;
  title: string;
  children: React.ReactNode;
}) {
  const { enabledModules, businessType } = useActiveOrgModules();
  const role = useAuthStore((s) => s.role);
  if (!isModuleEnabled(enabledModules, moduleKey)) return null;
  return (
    <Card>
      <CardHeader>
        <CardTitle>{title}</CardTitle>
      </CardHeader>
      <CardContent className="space-y-2 text-sm">
        {hasPermission(role, permission) ? children : <p>You don&apos;t have permission to view {moduleLabel(moduleKey, businessType)}</p>}
      </CardContent>
    </Card>
  );
}

function EditDialog({ customer, onClose, onSaved }: { customer: ShopCustomer; onClose: () => void; onSaved: () => void }) {
  const [name, setName] = useState(customer.name);
  const [phone, setPhone] = useState(customer.phone ?? '');
  const [gstin, setGstin] = useState(customer.gstin ?? '');
  const [problem, setProblem] = useState<string | null>(null);
  const save = async () => {
    try {
      await apiFetch(`/api/v1/shop/customers/${encodeURIComponent(customer.id)}`, {
        method: 'PATCH',
        body: JSON.stringify(customerEditBody(name, phone, gstin)),
      });
      onSaved();
    } catch (error) {
      setProblem(errorText(error, 'Could not save customer'));
    }
  };
  return (
    <Dialog open onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Edit customer</DialogTitle>
        </DialogHeader>
        <div className="space-y-3">
          <div>
            <Label htmlFor="customer-name">Name</Label>
            <Input id="customer-name" maxLength={120} value={name} onChange={(e) => setName(e.target.value)} />
          </div>
          <div>
            <Label htmlFor="customer-phone">Phone</Label>
            <Input id="customer-phone" inputMode="numeric" value={phone} onChange={(e) => setPhone(e.target.value.replace(/\D/g, '').slice(0, 10))} />
          </div>
          <div>
            <Label htmlFor="customer-gstin">GSTIN</Label>
            <Input id="customer-gstin" maxLength={15} value={gstin} onChange={(e) => setGstin(e.target.value.toUpperCase().replace(/\s/g, ''))} />
          </div>
          {problem ? <p className="text-sm text-destructive">{problem}</p> : null}
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={onClose}>
              Cancel
            </Button>
            <Button disabled={name.trim() === ''} onClick={() => void save()}>
              Save
            </Button>
          </div>
        </div>
      </DialogContent>
    </Dialog>
  );
}

function DeleteDialog({ customer, onClose }: { customer: ShopCustomer; onClose: () => void }) {
  const { push } = useShopRouter();
  const client = useQueryClient();
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const [problem, setProblem] = useState<string | null>(null);
  const run = async () => {
    try {
      await apiFetch(`/api/v1/shop/customers/${encodeURIComponent(customer.id)}`, { method: 'DELETE' });
      void client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.customers(orgId).slice(0, 4)] });
      push('/customers');
    } catch (error) {
      setProblem(errorText(error, 'Could not delete customer'));
    }
  };
  return (
    <Dialog open onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Delete customer?</DialogTitle>
          <DialogDescription>{DELETE_TEXT}</DialogDescription>
        </DialogHeader>
        {problem ? <p className="text-sm text-destructive" role="alert">{problem}</p> : null}
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="destructive" onClick={() => void run()}>
            Delete
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}

function Profile() {
  const id = useNativeRouteParam('id');
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const role = useAuthStore((s) => s.role);
  const { shopPath } = useShopPath();
  const client = useQueryClient();
  const [dialog, setDialog] = useState<'edit' | 'delete' | 'enroll' | 'extend' | 'top-up' | null>(null);
  const ready = orgId !== '' && id !== '' && id !== '_';
  const base = [...queryKeys.modules.shop.customers(orgId), 'profile', id];
  const customer = useQuery({
    queryKey: base,
    queryFn: ({ signal }) => apiFetch<ShopCustomer>(`/api/v1/shop/customers/${encodeURIComponent(id)}`, { signal }),
    enabled: ready,
  });
  const engagement = useQuery({
    queryKey: [...base, 'engagement'],
    queryFn: ({ signal }) => apiFetch<EngagementSummary>(`/api/v1/shop/customers/${encodeURIComponent(id)}/engagement`, { signal }),
    enabled: ready,
  });
  const ledger = useQuery({
    queryKey: [...base, 'loyalty'],
    queryFn: ({ signal }) =>
      apiFetch<LoyaltyEntry[]>(`/api/v1/shop/engagement/loyalty/customers/${encodeURIComponent(id)}/ledger?limit=10`, { signal }),
    enabled: ready && engagement.data?.loyalty?.enabled === true,
  });
  const program = useQuery({
    queryKey: [...queryKeys.org(orgId), 'shop', 'engagement', 'program', 'membership'],
    queryFn: ({ signal }) => apiFetch<MembershipProgram>('/api/v1/shop/engagement/membership/program', { signal }),
    enabled: ready && hasPermission(role, 'engagement.membership.create'),
  });
  if (!ready || customer.isLoading) return <p className="p-6 text-sm text-muted-foreground">Loading customer…</p>;
  if (customer.isError || !customer.data)
    return <p className="p-6 text-sm text-destructive">{errorText(customer.error, 'Failed to load customer')}</p>;
  const data = customer.data;
  const summary = engagement.data;
  const membership = summary?.membership;
  const manage = canManageOrg(role);
  const renewable =
    membership !== null &&
    membership !== undefined &&
    !membership.isLifetime &&
    membership.type !== 'LIFETIME' &&
    (membership.status === 'ACTIVE' || membership.status === 'EXPIRING_SOON') &&
    Boolean(membership.membershipId) &&
    hasPermission(role, 'engagement.membership.renew');
  return (
    <PageContainer className="py-4">
      <PageHeader
        title={formatCustomerLabel(data)}
        description={
          <>
            Customer profile &amp; engagement
            {data.gstin ? <span className="block">GSTIN: {data.gstin}</span> : null}
          </>
        }
        actions={
          manage ? (
            <>
              <Button variant="outline" onClick={() => setDialog('edit')}>
                Edit customer
              </Button>
              <Button variant="destructive" onClick={() => setDialog('delete')}>
                Delete
              </Button>
            </>
          ) : null
        }
      />
      <div className="grid gap-4 md:grid-cols-2">
        <Panel moduleKey="shop_membership" permission="engagement.membership.view" title="Membership">
          {!membership || membership.status === 'NONE' ? (
            <>
              <p>No membership on file.</p>
              {hasPermission(role, 'engagement.membership.create') ? (
                <Button size="sm" onClick={() => setDialog('enroll')}>
                  Enroll
                </Button>
              ) : null}
            </>
          ) : (
            <>
              <div className="flex flex-wrap items-center gap-2">
                <Badge variant={membershipBadgeVariant(membership.status)}>{membership.status.replace(/_/g, ' ')}</Badge>
                {membership.membershipNumber ? <span>#{membership.membershipNumber}</span> : null}
                {membership.cardNumber ? <span>Card {membership.cardNumber}</span> : null}
              </div>
              {membership.name ? <p>{membership.name}</p> : null}
              {membership.discountLabel ? <p>{membership.discountLabel}</p> : null}
              <p>{membership.isLifetime ? 'Lifetime membership' : `Expires ${formatDay(membership.expiresAt)}`}</p>
              {renewable ? (
                <Button size="sm" variant="outline" onClick={() => setDialog('extend')}>
                  Renew
                </Button>
              ) : null}
            </>
          )}
        </Panel>
        <Panel moduleKey="shop_loyalty" permission="engagement.loyalty.view" title="Loyalty">
          {summary?.loyalty?.enabled ? (
            <>
              <p className="text-lg font-semibold">
                {summary.loyalty.balancePoints} points
                {summary.loyalty.redeemValueRupees > 0 ? ` ≈ ${formatINR(Math.round(summary.loyalty.redeemValueRupees * 100))}` : ''}
              </p>
              <p>
                Lifetime earned {summary.loyalty.lifetimeEarned} · redeemed {summary.loyalty.lifetimeRedeemed}
              </p>
              <div className="font-medium">Recent activity</div>
              <ul>
                {(ledger.data ?? []).map((entry) => (
                  <li key={entry.id} className="flex justify-between">
                    <span>
                      {titleCase(entry.type)} {formatDay(entry.createdAt)}
                      {entry.description ? ` · ${entry.description}` : ''}
                    </span>
                    <span className="tabular-nums">
                      {entry.points > 0 ? '+' : ''}
                      {entry.points} · Bal {entry.balanceAfter}
                    </span>
                  </li>
                ))}
              </ul>
            </>
          ) : (
            <p>Loyalty program is not active for this organization.</p>
          )}
        </Panel>
        <Panel moduleKey="shop_wallet" permission="engagement.wallet.view" title="Store wallet">
          {summary?.wallet?.enabled && summary.wallet.isActive ? (
            <>
              <p className="text-lg font-semibold">{formatINR(summary.wallet.balancePaise)}</p>
              {hasPermission(role, 'engagement.wallet.topup') ? (
                <Button size="sm" variant="outline" onClick={() => setDialog('top-up')}>
                  Top up
                </Button>
              ) : null}
            </>
          ) : (
            <p>Store wallet is not active for this organization.</p>
          )}
        </Panel>
        <Panel moduleKey="shop_gift_cards" permission="engagement.giftcard.view" title="Gift cards">
          {(summary?.giftCards ?? []).length === 0 ? (
            <p>No gift cards linked to this customer.</p>
          ) : (
            <ul>
              {(summary?.giftCards ?? []).map((card) => (
                <li key={card.id} className="flex justify-between">
                  <span>
                    •••• {card.codeLast4} {card.expiresAt ? `· ${formatDay(card.expiresAt)}` : ''}{' '}
                    {card.status ? <Badge variant={giftCardBadgeVariant(card.status)}>{card.status}</Badge> : null}
                  </span>
                  <span className="tabular-nums">
                    {card.balancePaise !== undefined ? formatINR(card.balancePaise) : formatINR(Math.round((card.balanceRupees ?? 0) * 100))}
                  </span>
                </li>
              ))}
            </ul>
          )}
        </Panel>
      </div>
      <p className="mt-4 text-sm">
        <a className="underline" href={shopPath(`/invoices?customerId=${encodeURIComponent(data.id)}`)}>
          View bills
        </a>
      </p>
      {dialog === 'edit' ? (
        <EditDialog
          customer={data}
          onClose={() => setDialog(null)}
          onSaved={() => {
            setDialog(null);
            void client.invalidateQueries({ queryKey: base });
          }}
        />
      ) : null}
      {dialog === 'delete' ? <DeleteDialog customer={data} onClose={() => setDialog(null)} /> : null}
      {dialog === 'enroll' ? <EnrollDialog customerId={data.id} program={program.data} onClose={() => setDialog(null)} /> : null}
      {dialog === 'extend' && membership?.membershipId ? (
        <ExtendDialog customerId={data.id} membership={{ membershipId: membership.membershipId, type: membership.type ?? null }} program={program.data} onClose={() => setDialog(null)} />
      ) : null}
      {dialog === 'top-up' ? (
        <TopUpDialog
          customerId={data.id}
          onClose={() => setDialog(null)}
          onDone={() => {
            setDialog(null);
            void client.invalidateQueries({ queryKey: [...base, 'engagement'] });
            void client.invalidateQueries({ queryKey: [...base, 'loyalty'] });
          }}
        />
      ) : null}
    </PageContainer>
  );
}

export function CustomerProfilePage() {
  return (
    <ModuleGate moduleKey="shop_sales">
      <Profile />
    </ModuleGate>
  );
}
