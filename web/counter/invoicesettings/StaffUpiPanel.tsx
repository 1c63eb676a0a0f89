'use client';

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { apiFetch, BRANCH_ALL } from '@/foundation/api';
import { useActiveBranch } from '@/foundation/branch';
import { useAuthStore } from '@/foundation/session';
import { Badge, Button, Input, Label, useToast } from '@/foundation/ui';
import { assertValidUpiVpa } from '../payment/upiUri';

/** One of a staff member's UPI accounts for the bill's payment QR. */
export interface StaffUpiAccount {
  id: string;
  staffId: string;
  /** null: every branch. */
  branchId: string | null;
  upiVpa: string;
  label: string | null;
  isDefault: boolean;
}

export const STAFF_UPI_LABEL_MAX = 40;

/** The accounts that apply at this branch: those for every branch and this branch's own. */
export function staffUpiAccountsForBranch(accounts: readonly StaffUpiAccount[], branchId: string | null): StaffUpiAccount[] {
  return accounts.filter((a) => a.branchId === null || (branchId !== null && a.branchId === branchId));
}

/** The problem with a new account as typed, or the body to add it (the first account is the default). */
export function staffUpiAddBody(
  input: { staffId: string; vpa: string; label: string; thisBranchOnly: boolean; branchId: string | null },
  existing: readonly StaffUpiAccount[],
): { problem: string } | { body: Record<string, unknown> } {
  let upiVpa: string;
  try {
    upiVpa = assertValidUpiVpa(input.vpa);
  } catch (error) {
    return { problem: (error as Error).message };
  }
  const label = input.label.trim();
  if (label.length > STAFF_UPI_LABEL_MAX) return { problem: `Label must be at most ${STAFF_UPI_LABEL_MAX} characters` };
  return {
    body: {
      staffId: input.staffId,
      branchId: input.thisBranchOnly ? input.branchId : null,
      upiVpa,
      label: label === '' ? null : label,
      isDefault: existing.length === 0,
    },
  };
}

export interface StaffUpiPanelProps {
  staffId: string;
  canEdit: boolean;
  title?: string;
  /** The sentence on which UPI ID the payment QR uses; left out where the page says it already. */
  explain?: boolean;
  /** Said in place of the add form to those who may not edit. */
  viewOnlyNote?: string;
}

/**
 * A staff member's UPI IDs for bill QR codes, listed for this branch, added, made default and
 * removed: the staff form's panel and the invoice settings page's cashier UPI alike.
 */
export function StaffUpiPanel({ staffId, canEdit, title = 'UPI ID for bill QR codes', explain = true, viewOnlyNote }: StaffUpiPanelProps) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const active = useActiveBranch().branchId;
  // "All branches" is no branch of its own: only accounts for every branch apply.
  const branchId = active && active !== BRANCH_ALL ? active : null;
  const client = useQueryClient();
  const { toast } = useToast();
  const [vpa, setVpa] = useState('');
  const [label, setLabel] = useState('');
  const [thisBranchOnly, setThisBranchOnly] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const key = ['shop', orgId, 'staff-upi', 'list', staffId];
  const list = useQuery({
    queryKey: key,
    queryFn: () => apiFetch<StaffUpiAccount[]>(`/api/v1/shop/staff-upi?staffId=${encodeURIComponent(staffId)}`),
    enabled: orgId !== '' && staffId !== '',
    retry: false,
  });
  const all = list.data ?? [];
  const shown = staffUpiAccountsForBranch(all, branchId);

  async function change(run: () => Promise<unknown>, done: string, failed: string): Promise<boolean> {
    setBusy(true);
    try {
      await run();
      toast({ title: done, variant: 'success' });
      // The counter's payment QR reads the same accounts.
      await client.invalidateQueries({ queryKey: ['shop', orgId, 'staff-upi'] });
      return true;
    } catch (error) {
      toast({ title: failed, description: error instanceof Error ? error.message : undefined, variant: 'destructive' });
      return false;
    } finally {
      setBusy(false);
    }
  }

  async function add() {
    const made = staffUpiAddBody({ staffId, vpa, label, thisBranchOnly, branchId }, all);
    if ('problem' in made) {
      setProblem(made.problem);
      return;
    }
    setProblem(null);
    const ok = await change(
      () => apiFetch('/api/v1/shop/staff-upi', { method: 'POST', body: JSON.stringify(made.body) }),
      'UPI account saved',
      'Could not save UPI',
    );
    if (ok) {
      setVpa('');
      setLabel('');
    }
  }

  return (
    <section className="grid gap-2 rounded-md border p-3" aria-label={title}>
      <p className="text-sm font-medium">{title}</p>
      {explain ? (
        <p className="text-xs text-muted-foreground">
          The payment QR uses the cashier&apos;s personal UPI ID when set, otherwise this branch default. It appears on every bill, not only UPI payments.
        </p>
      ) : null}
      {list.isError ? <p className="text-sm text-destructive">Could not load UPI accounts</p> : null}
      {list.isSuccess && shown.length === 0 ? <p className="text-sm text-muted-foreground">No UPI ID yet.</p> : null}
      <ul className="grid gap-1">
        {shown.map((a) => (
          <li key={a.id} className="flex flex-wrap items-center gap-2 text-sm" data-testid="staff-upi-account">
            <span className="font-medium">{a.label ? `${a.label} — ${a.upiVpa}` : a.upiVpa}</span>
            <Badge variant="outline">{a.branchId === null ? 'All branches' : 'This branch'}</Badge>
            {a.isDefault ? <Badge>Default on bill</Badge> : null}
            {canEdit && !a.isDefault ? (
              <Button
                size="sm"
                variant="outline"
                disabled={busy}
                onClick={() =>
                  void change(
                    () =>
                      apiFetch('/api/v1/shop/staff-upi', {
                        method: 'POST',
                        body: JSON.stringify({ id: a.id, staffId, branchId: a.branchId, upiVpa: a.upiVpa, label: a.label, isDefault: true }),
                      }),
                    'Default UPI updated',
                    'Could not update default',
                  )
                }
              >
                Set default
              </Button>
            ) : null}
            {canEdit ? (
              <Button
                size="sm"
                variant="ghost"
                disabled={busy}
                aria-label={`Remove ${a.upiVpa}`}
                onClick={() =>
                  void change(
                    () => apiFetch('/api/v1/shop/staff-upi', { method: 'DELETE', body: JSON.stringify({ id: a.id, staffId }) }),
                    'UPI account removed',
                    'Could not remove UPI',
                  )
                }
              >
                Remove
              </Button>
            ) : null}
          </li>
        ))}
      </ul>
      {canEdit ? (
        <div className="grid gap-2 sm:grid-cols-2">
          <p className="text-sm font-medium sm:col-span-2">Add UPI ID for this cashier</p>
          <div className="grid gap-1">
            <Label htmlFor="staff-upi-label">Label (optional) e.g. Shop</Label>
            <Input id="staff-upi-label" value={label} maxLength={STAFF_UPI_LABEL_MAX} onChange={(e) => setLabel(e.target.value)} />
          </div>
          <div className="grid gap-1">
            <Label htmlFor="staff-upi-vpa">UPI ID</Label>
            <Input id="staff-upi-vpa" value={vpa} placeholder="name@bank" onChange={(e) => setVpa(e.target.value)} />
          </div>
          <select
            aria-label="Where this UPI ID applies"
            className="h-9 rounded-md border bg-background px-3 text-sm"
            value={thisBranchOnly ? 'branch' : 'all'}
            disabled={branchId === null}
            onChange={(e) => setThisBranchOnly(e.target.value === 'branch')}
          >
            <option value="all">All branches</option>
            <option value="branch">This branch only</option>
          </select>
          <Button type="button" variant="outline" disabled={busy || vpa.trim() === ''} onClick={() => void add()}>
            Add UPI account
          </Button>
          {problem ? <p className="text-sm text-destructive sm:col-span-2">{problem}</p> : null}
        </div>
      ) : viewOnlyNote ? (
        <p className="text-sm text-muted-foreground">{viewOnlyNote}</p>
      ) : null}
    </section>
  );
}
