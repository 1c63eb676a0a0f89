'use client';

import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { shopBranchConfigQueryKey, type ShopBranch } from '@/foundation/branch';
import { useAuthStore } from '@/foundation/session';
import { Badge, Button, Card, CardContent, CardHeader, CardTitle, Input, Label, Switch, useToast } from '@/foundation/ui';
import { assertValidUpiVpa } from '../../payment/upiUri';
import { failureTextOf } from '../../submit/sendSale';
import { Field, SwitchRow, type TabProps } from './fields';

export interface StaffUpiAccount {
  id: string;
  staffId: string;
  branchId: string | null;
  upiVpa: string;
  label: string | null;
  isDefault: boolean;
}

export const STAFF_UPI_PATH = '/api/v1/shop/staff-upi';
export const branchPath = (id: string) => `/api/v1/shop/branches/${encodeURIComponent(id)}`;

/** The accounts a counter in this branch may use: every-branch accounts and this branch's own. */
export function accountsForBranch(accounts: readonly StaffUpiAccount[], branchId: string | null): StaffUpiAccount[] {
  return accounts.filter((a) => a.branchId === null || a.branchId === branchId);
}

export interface UpiTabProps extends TabProps {
  owner: boolean;
  branches: readonly ShopBranch[];
  activeBranchId: string | null;
  onSaveQrLabel(): Promise<boolean>;
}

export function UpiTab({ values, update, owner, branches, activeBranchId, onSaveQrLabel }: UpiTabProps) {
  const { toast } = useToast();
  const queryClient = useQueryClient();
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const staffId = useAuthStore((s) => s.linkedStaffId);
  const readOnly = !owner;
  const [editing, setEditing] = useState<string | null>(null);
  const [vpa, setVpa] = useState('');

  const refreshBranches = () => queryClient.invalidateQueries({ queryKey: shopBranchConfigQueryKey(orgId) });

  async function saveBranchVpa(branch: ShopBranch) {
    let cleaned = '';
    try {
      cleaned = vpa.trim() === '' ? '' : assertValidUpiVpa(vpa);
    } catch (error) {
      toast({ title: error instanceof Error ? error.message : 'Could not save branch UPI', variant: 'destructive' });
      return;
    }
    try {
      await apiFetch(branchPath(branch.id), { method: 'PATCH', body: JSON.stringify({ defaultUpiVpa: cleaned || null }) });
      toast({ title: 'Branch UPI saved', variant: 'success' });
      setEditing(null);
      await refreshBranches();
    } catch (error) {
      toast({ title: failureTextOf(error, 'Could not save branch UPI'), variant: 'destructive' });
    }
  }

  async function toggleBranchQr(branch: ShopBranch, on: boolean) {
    try {
      await apiFetch(branchPath(branch.id), { method: 'PATCH', body: JSON.stringify({ defaultShowUpiQrOnInvoice: on }) });
      queryClient.setQueryData(shopBranchConfigQueryKey(orgId), (config: { branches: ShopBranch[] } | undefined) =>
        config ? { ...config, branches: config.branches.map((b) => (b.id === branch.id ? { ...b, defaultShowUpiQrOnInvoice: on } : b)) } : config,
      );
    } catch {
      toast({ title: 'Could not update QR setting', variant: 'destructive' });
    }
  }

  return (
    <div className="grid gap-4">
      <Card>
        <CardHeader>
          <CardTitle>UPI ID</CardTitle>
        </CardHeader>
        <CardContent className="grid gap-3">
          <div className="flex flex-wrap items-end gap-2">
            <div className="min-w-64 flex-1">
              <Field id="inv-qr" label="Payment QR label" value={values.qrLabel} readOnly={readOnly} onChange={(v) => update((x) => ({ ...x, qrLabel: v }))} />
            </div>
            {owner ? (
              <Button variant="outline" onClick={() => void onSaveQrLabel()}>
                Save QR label
              </Button>
            ) : null}
          </div>
          <SwitchRow
            id="inv-large-qr"
            label="Large UPI QR on receipt (thermal)"
            hint="Off (default): small QR beside totals on silent direct print. On: one large QR at the bottom of the bill (better for Retsol if the small code does not scan). Applies to all counters; save settings after changing."
            checked={values.largeQr}
            disabled={readOnly}
            onChange={(on) => update((x) => ({ ...x, largeQr: on }))}
          />
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Branch UPI IDs</CardTitle>
        </CardHeader>
        <CardContent className="grid gap-3">
          {branches.length === 0 ? <p className="text-sm text-muted-foreground">No branches configured yet.</p> : null}
          {branches.map((branch) => (
            <div key={branch.id} className="grid gap-2 rounded-md border p-3" data-testid={`branch-upi-${branch.code}`}>
              <div className="flex flex-wrap items-center justify-between gap-2">
                <p className="text-sm font-medium">
                  {branch.name} <span className="text-muted-foreground">({branch.code})</span>
                </p>
                {editing === branch.id ? (
                  <div className="flex gap-2">
                    <Input aria-label={`UPI ID for ${branch.name}`} placeholder="shop@bank" value={vpa} onChange={(e) => setVpa(e.target.value)} className="w-56" />
                    <Button size="sm" onClick={() => void saveBranchVpa(branch)}>
                      Save
                    </Button>
                  </div>
                ) : (
                  <div className="flex items-center gap-2">
                    <span className="font-mono text-sm">{branch.defaultUpiVpa || '—'}</span>
                    {owner ? (
                      <Button
                        size="sm"
                        variant="outline"
                        onClick={() => {
                          setEditing(branch.id);
                          setVpa(branch.defaultUpiVpa ?? '');
                        }}
                      >
                        Edit
                      </Button>
                    ) : null}
                  </div>
                )}
              </div>
              <div className="flex items-start justify-between gap-4">
                <div>
                  <Label htmlFor={`qr-${branch.id}`}>Show UPI QR on invoice</Label>
                  <p className="text-xs text-muted-foreground">When on, payment QR codes appear on every printed invoice (cash, card, UPI) for this branch.</p>
                </div>
                <Switch
                  id={`qr-${branch.id}`}
                  checked={branch.defaultShowUpiQrOnInvoice !== false}
                  disabled={readOnly}
                  onCheckedChange={(on) => void toggleBranchQr(branch, on)}
                />
              </div>
            </div>
          ))}
          <p className="text-sm text-muted-foreground">
            The payment QR uses the cashier&apos;s personal UPI ID when set, otherwise this branch default. It appears on every bill, not only UPI payments.
          </p>
        </CardContent>
      </Card>
      <StaffUpiCard owner={owner} staffId={staffId} activeBranchId={activeBranchId} />
    </div>
  );
}

function StaffUpiCard({ owner, staffId, activeBranchId }: { owner: boolean; staffId: string | null; activeBranchId: string | null }) {
  const { toast } = useToast();
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const queryClient = useQueryClient();
  const [label, setLabel] = useState('');
  const [vpa, setVpa] = useState('');
  const [thisBranchOnly, setThisBranchOnly] = useState(false);
  const key = ['shop', orgId, 'staff-upi', 'accounts', staffId] as const;
  const accounts = useQuery({
    queryKey: key,
    queryFn: () => apiFetch<StaffUpiAccount[]>(`${STAFF_UPI_PATH}?staffId=${encodeURIComponent(staffId ?? '')}`),
    enabled: Boolean(staffId),
  });
  const title = owner ? 'Cashier UPI (this login)' : 'My UPI ID (cashier)';

  if (!staffId) {
    return (
      <Card>
        <CardHeader>
          <CardTitle>{title}</CardTitle>
        </CardHeader>
        <CardContent>
          <p className="text-sm text-muted-foreground">
            Your login is not linked to a staff / cashier profile, so there is no personal UPI to show. Use the branch UPI above.
          </p>
        </CardContent>
      </Card>
    );
  }
  const list = accountsForBranch(accounts.data ?? [], activeBranchId);
  const refresh = () => queryClient.invalidateQueries({ queryKey: key });

  async function run(body: RequestInit, success: string, failure: string) {
    try {
      await apiFetch(STAFF_UPI_PATH, body);
      toast({ title: success, variant: 'success' });
      await refresh();
      return true;
    } catch (error) {
      toast({ title: failureTextOf(error, failure), variant: 'destructive' });
      return false;
    }
  }

  async function add() {
    let cleaned: string;
    try {
      cleaned = assertValidUpiVpa(vpa);
    } catch (error) {
      toast({ title: error instanceof Error ? error.message : 'Could not save UPI', variant: 'destructive' });
      return;
    }
    const body = {
      staffId,
      branchId: thisBranchOnly ? activeBranchId : null,
      upiVpa: cleaned,
      label: label.trim() || null,
      isDefault: (accounts.data ?? []).length === 0,
    };
    if (await run({ method: 'POST', body: JSON.stringify(body) }, 'UPI account saved', 'Could not save UPI')) {
      setLabel('');
      setVpa('');
    }
  }

  return (
    <Card>
      <CardHeader>
        <CardTitle>{title}</CardTitle>
      </CardHeader>
      <CardContent className="grid gap-3">
        {accounts.isError ? <p className="text-sm text-destructive">Could not load UPI accounts</p> : null}
        <ul className="grid gap-2">
          {list.map((account) => (
            <li key={account.id} className="flex flex-wrap items-center gap-2 rounded-md border px-3 py-2 text-sm">
              <span className="font-mono">{account.upiVpa}</span>
              {account.label ? <span className="text-muted-foreground">{account.label}</span> : null}
              <Badge variant="outline">{account.branchId ? 'This branch' : 'All branches'}</Badge>
              {account.isDefault ? <Badge>Default on bill</Badge> : null}
              {owner ? (
                <span className="ml-auto flex gap-2">
                  {account.isDefault ? null : (
                    <Button
                      size="sm"
                      variant="outline"
                      onClick={() =>
                        void run(
                          { method: 'POST', body: JSON.stringify({ ...account, isDefault: true }) },
                          'Default UPI updated',
                          'Could not update default',
                        )
                      }
                    >
                      Set default
                    </Button>
                  )}
                  <Button
                    size="sm"
                    variant="outline"
                    aria-label={`Remove ${account.upiVpa}`}
                    onClick={() =>
                      void run({ method: 'DELETE', body: JSON.stringify({ id: account.id, staffId }) }, 'UPI account removed', 'Could not remove UPI')
                    }
                  >
                    Remove
                  </Button>
                </span>
              ) : null}
            </li>
          ))}
        </ul>
        {owner ? (
          <div className="grid gap-2 rounded-md border p-3">
            <p className="text-sm font-medium">Add UPI ID for this cashier</p>
            <div className="grid gap-2 sm:grid-cols-2">
              <Input aria-label="Label" placeholder="Label (optional) e.g. Shop" maxLength={40} value={label} onChange={(e) => setLabel(e.target.value)} />
              <Input aria-label="UPI ID for this cashier" placeholder="name@bank" value={vpa} onChange={(e) => setVpa(e.target.value)} />
            </div>
            <div className="flex flex-wrap items-center gap-4 text-sm">
              <label className="flex items-center gap-2">
                <input type="radio" name="upi-scope" checked={!thisBranchOnly} onChange={() => setThisBranchOnly(false)} />
                All branches
              </label>
              <label className="flex items-center gap-2">
                <input type="radio" name="upi-scope" checked={thisBranchOnly} disabled={!activeBranchId} onChange={() => setThisBranchOnly(true)} />
                This branch only
              </label>
              <Button size="sm" className="ml-auto" onClick={() => void add()}>
                Add UPI account
              </Button>
            </div>
          </div>
        ) : (
          <p className="text-sm text-muted-foreground">View only — owner sets this on Staff → People → Edit profile.</p>
        )}
      </CardContent>
    </Card>
  );
}
