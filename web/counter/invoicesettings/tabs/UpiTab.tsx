'use client';

import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { shopBranchConfigQueryKey, type ShopBranch } from '@/foundation/branch';
import { useAuthStore } from '@/foundation/session';
import { Button, Card, CardContent, CardHeader, CardTitle, Input, Label, Switch, useToast } from '@/foundation/ui';
import { assertValidUpiVpa } from '../../payment/upiUri';
import { failureTextOf } from '../../submit/sendSale';
import { StaffUpiPanel } from '../StaffUpiPanel';
import { Field, SwitchRow, type TabProps } from './fields';

export const branchPath = (id: string) => `/api/v1/shop/branches/${encodeURIComponent(id)}`;

export interface UpiTabProps extends TabProps {
  owner: boolean;
  branches: readonly ShopBranch[];
  onSaveQrLabel(): Promise<boolean>;
}

export function UpiTab({ values, update, owner, branches, onSaveQrLabel }: UpiTabProps) {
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
      <CashierUpi owner={owner} staffId={staffId} />
    </div>
  );
}

/** This login's own UPI IDs, through the staff form's panel; a login without a staff record has none. */
function CashierUpi({ owner, staffId }: { owner: boolean; staffId: string | null }) {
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
  return (
    <StaffUpiPanel
      staffId={staffId}
      canEdit={owner}
      title={title}
      explain={false}
      viewOnlyNote="View only — owner sets this on Staff → People → Edit profile."
    />
  );
}
