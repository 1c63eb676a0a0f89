'use client';

import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys, useInfiniteShopList } from '@/foundation/api';
import { hasPermission, ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopPath, useShopRouter } from '@/foundation/shell';
import { Button, Card, CardContent, Dialog, DialogContent, DialogHeader, DialogTitle, EmptyState, Input, Label, LoadMoreTrigger, PageContainer, PageHeader, ShopNavLink } from '@/foundation/ui';
import { CustomerPicker, linkedProfileName, recordSubpath, type LinkedCustomer } from '@/counter';
import {
  enabledMembershipTypesForProgram,
  MembershipBadge,
  membershipEnrollFeeRupees,
  membershipTierDisplayName,
  parseMembershipPhysicalCardSettings,
  type MembershipProgram,
  type MembershipType,
} from '../membership';
import { errorText, formatDay } from '../shared';
import { formatCustomerLabel } from './customerLabel';
import type { CustomerListRow } from './CustomersListPage';
import { MEMBER_PAYMENT_METHODS, memberSaleBody, MEMBERS_VIEWS, membersListUrl, type MemberPaymentMethod, type MembersView } from './memberSale';
import { MemberStaffSelect, type MemberSaleStaff } from './MemberStaffSelect';
import { ExtendDialog } from './ProfileDialogs';
import { sellMembershipWithBill } from './sellMembership';

export function SellDialog({ program, onClose }: { program: MembershipProgram | undefined; onClose: () => void }) {
  const { push } = useShopRouter();
  const types = enabledMembershipTypesForProgram(program);
  const card = parseMembershipPhysicalCardSettings(program?.settingsJson);
  const [phone, setPhone] = useState('');
  const [name, setName] = useState('');
  const [picked, setPicked] = useState<LinkedCustomer | null>(null);
  const [type, setType] = useState<MembershipType>(types[0] ?? 'YEARLY');
  const [fee, setFee] = useState(() => String(membershipEnrollFeeRupees(program, types[0] ?? 'YEARLY')));
  const [cardNumber, setCardNumber] = useState('');
  const [paymentMethod, setPaymentMethod] = useState<MemberPaymentMethod>('CASH');
  const [staff, setStaff] = useState<MemberSaleStaff | null>(null);
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  // A saved customer (picked from the suggestions or found by the mobile) keeps its profile name.
  const draft = { customerId: picked?.id ?? null, name: picked ? (linkedProfileName(picked.name) ?? name) : name, phone, type, fee, cardNumber, paymentMethod };
  const ready = (picked !== null || name.trim().length >= 2) && phone.length === 10 && (!card.required || cardNumber.trim() !== '');
  const run = async () => {
    const attempt = memberSaleBody(draft, program, card, staff);
    if (!attempt.body) {
      setProblem(attempt.problem);
      return;
    }
    setBusy(true);
    setProblem(null);
    try {
      const saleId = await sellMembershipWithBill(attempt.body);
      if (saleId) push(`/invoices/${encodeURIComponent(saleId)}`);
      else onClose();
    } catch (error) {
      setProblem(errorText(error, 'Could not sell membership'));
      setBusy(false);
    }
  };
  return (
    <Dialog open onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogContent className="max-w-lg">
        <DialogHeader>
          <DialogTitle>Sell membership (with bill)</DialogTitle>
        </DialogHeader>
        <div className="space-y-3">
          <p className="text-xs text-muted-foreground">
            Name and 10-digit mobile are both required for membership. Search by name or phone, or enter details for a new customer.
          </p>
          <CustomerPicker
            nameRequired
            phoneRequired
            customerName={name}
            customerPhone={phone}
            selectedCustomerId={picked?.id ?? null}
            linkedCustomerDisplayName={picked?.name ?? null}
            onCustomerNameChange={setName}
            onCustomerPhoneChange={setPhone}
            onSelectCustomer={setPicked}
          />
          <div className="flex flex-wrap gap-2" role="group" aria-label="Membership plan">
            {types.map((plan) => (
              <Button
                key={plan}
                type="button"
                size="sm"
                variant={plan === type ? 'default' : 'outline'}
                aria-pressed={plan === type}
                onClick={() => {
                  setType(plan);
                  setFee(String(membershipEnrollFeeRupees(program, plan)));
                }}
              >
                {membershipTierDisplayName(program, plan)}
              </Button>
            ))}
          </div>
          <MemberStaffSelect id="member-staff" value={staff} onChange={setStaff} />
          {card.enabled ? (
            <div className="space-y-1">
              <Label htmlFor="member-card">Card number{card.required ? ' *' : ''}</Label>
              <Input id="member-card" value={cardNumber} onChange={(e) => setCardNumber(e.target.value)} />
            </div>
          ) : null}
          <div className="grid gap-3 sm:grid-cols-2">
            <div className="space-y-1">
              <Label htmlFor="member-fee">Membership fee (₹)</Label>
              <Input id="member-fee" inputMode="decimal" value={fee} onChange={(e) => setFee(e.target.value)} />
            </div>
            <div className="space-y-1">
              <Label htmlFor="member-payment">Payment</Label>
              <select id="member-payment" className="h-9 w-full rounded-md border bg-background px-2 text-sm" value={paymentMethod} onChange={(e) => setPaymentMethod(e.target.value as MemberPaymentMethod)}>
                {MEMBER_PAYMENT_METHODS.map((method) => (
                  <option key={method} value={method}>
                    {method}
                  </option>
                ))}
              </select>
            </div>
          </div>
          {problem ? (
            <p className="text-sm text-destructive" role="alert">
              {problem}
            </p>
          ) : null}
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={onClose}>
              Cancel
            </Button>
            <Button disabled={busy || !ready} onClick={() => void run()}>
              Create bill &amp; enroll
            </Button>
          </div>
        </div>
      </DialogContent>
    </Dialog>
  );
}

function Members() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const role = useAuthStore((s) => s.role);
  const { shopPath } = useShopPath();
  const [view, setView] = useState<MembersView>('members');
  const [search, setSearch] = useState('');
  const [dialog, setDialog] = useState<{ kind: 'sell' } | { kind: 'extend'; row: CustomerListRow } | null>(null);
  const program = useQuery({
    queryKey: [...queryKeys.org(orgId), 'shop', 'engagement', 'program', 'membership'],
    queryFn: ({ signal }) => apiFetch<MembershipProgram>('/api/v1/shop/engagement/membership/program', { signal }),
    enabled: orgId !== '',
  });
  const list = useInfiniteShopList<CustomerListRow>({
    queryKey: [...queryKeys.modules.shop.customers(orgId, { members: view })],
    buildUrl: (cursor, text) => membersListUrl(view, text, cursor),
    enabled: orgId !== '',
    search,
  });
  const renew = hasPermission(role, 'engagement.membership.renew');
  return (
    <PageContainer width="wide" className="py-4">
      <PageHeader
        title="Members"
        description="Sell membership with a proper bill, track yearly and exclusive (lifetime) members"
        actions={
          hasPermission(role, 'engagement.membership.create') ? (
            <Button disabled={!program.data} onClick={() => setDialog({ kind: 'sell' })}>
              Sell membership
            </Button>
          ) : null
        }
      />
      <div className="mb-4 flex flex-wrap items-center gap-2">
        {MEMBERS_VIEWS.map(([key, label]) => (
          <Button key={key} size="sm" variant={view === key ? 'default' : 'outline'} aria-pressed={view === key} onClick={() => setView(key)}>
            {label}
          </Button>
        ))}
        <Input className="w-72" placeholder="Search member by name or phone" aria-label="Search members" value={search} onChange={(e) => setSearch(e.target.value)} />
      </div>
      {list.isLoading ? (
        <p className="text-sm text-muted-foreground">Loading members...</p>
      ) : list.error ? (
        <p className="text-sm text-destructive">{errorText(list.error, 'Failed to load members')}</p>
      ) : list.items.length === 0 ? (
        <EmptyState title="No members in this view" description="Sell a membership to create a bill and member ID for the customer." />
      ) : (
        <Card>
          <CardContent className="overflow-x-auto p-0">
            <table className="w-full text-sm">
              <thead className="text-left text-muted-foreground">
                <tr>
                  <th className="px-4 py-2">Customer</th>
                  <th className="px-4 py-2">Member ID</th>
                  <th className="px-4 py-2">Card</th>
                  <th className="px-4 py-2">Type</th>
                  <th className="px-4 py-2">Valid until</th>
                  <th className="px-4 py-2">Actions</th>
                </tr>
              </thead>
              <tbody>
                {list.items.map((row) => {
                  const membership = row.activeMembership;
                  const lifetime = membership?.type === 'LIFETIME';
                  return (
                    <tr key={row.id} className="border-t" data-testid="member-row">
                      <td className="px-4 py-2">{formatCustomerLabel(row)}</td>
                      <td className="px-4 py-2">{membership?.membershipNumber ?? '—'}</td>
                      <td className="px-4 py-2">{membership?.cardNumber ?? '—'}</td>
                      <td className="px-4 py-2">{membership ? <MembershipBadge membership={{ type: membership.type, name: membershipTierDisplayName(program.data, membership.type) }} /> : null}</td>
                      <td className="px-4 py-2">{lifetime ? 'No expiry' : formatDay(membership?.expiresAt)}</td>
                      <td className="space-x-3 whitespace-nowrap px-4 py-2">
                        <ShopNavLink href={shopPath(recordSubpath('/customers', row.id))} className="underline">
                          Profile
                        </ShopNavLink>
                        <ShopNavLink href={shopPath(`/invoices?customerId=${encodeURIComponent(row.id)}`)} className="underline">
                          Bills
                        </ShopNavLink>
                        {membership && !lifetime && renew ? (
                          <button type="button" className="underline" onClick={() => setDialog({ kind: 'extend', row })}>
                            Extend
                          </button>
                        ) : null}
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
            <LoadMoreTrigger hasMore={list.hasNextPage} isLoading={list.isFetchingNextPage} onLoadMore={() => void list.fetchNextPage()} />
          </CardContent>
        </Card>
      )}
      {dialog?.kind === 'sell' ? <SellDialog program={program.data} onClose={() => setDialog(null)} /> : null}
      {dialog?.kind === 'extend' && dialog.row.activeMembership ? (
        <ExtendDialog
          customerId={dialog.row.id}
          membership={{ membershipId: dialog.row.activeMembership.id, type: dialog.row.activeMembership.type }}
          program={program.data}
          onClose={() => setDialog(null)}
        />
      ) : null}
    </PageContainer>
  );
}

export function MembersPage() {
  return (
    <ModuleGate moduleKey="shop_membership">
      <Members />
    </ModuleGate>
  );
}
