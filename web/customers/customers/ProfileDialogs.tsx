'use client';

import { useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { useShopRouter } from '@/foundation/shell';
import { Button, Dialog, DialogContent, DialogHeader, DialogTitle, Input, Label } from '@/foundation/ui';
import type { MembershipProgram } from '../membership';
import { errorText, newClientId } from '../shared';
import { MemberStaffSelect, type MemberSaleStaff } from './MemberStaffSelect';
import { sellMembershipWithBill } from './sellMembership';
import { enrollBody, extendBody, renewalDraft, walletTopUpAmount, type ProfileEnrollType } from './membershipSale';

function Feedback({ text }: { text: string | null }) {
  return text ? (
    <p className="text-sm text-destructive" role="alert">
      {text}
    </p>
  ) : null;
}

/** Enrols the customer with a bill for the fee, then opens that bill. */
export function EnrollDialog({ customerId, program, onClose }: { customerId: string; program: MembershipProgram | undefined; onClose: () => void }) {
  const { push } = useShopRouter();
  const [type, setType] = useState<ProfileEnrollType>('YEARLY');
  const [fee, setFee] = useState('');
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const run = async () => {
    setBusy(true);
    setProblem(null);
    try {
      const saleId = await sellMembershipWithBill(enrollBody(customerId, type, fee, program));
      if (saleId) push(`/invoices/${encodeURIComponent(saleId)}`);
      else onClose();
    } catch (error) {
      setProblem(errorText(error, 'Could not sell membership'));
      setBusy(false);
    }
  };
  return (
    <Dialog open onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Sell membership (with bill)</DialogTitle>
        </DialogHeader>
        <div className="space-y-3">
          <div className="flex gap-2" role="group" aria-label="Membership type">
            {(
              [
                ['YEARLY', 'Yearly'],
                ['LIFETIME', 'Exclusive'],
              ] as const
            ).map(([value, label]) => (
              <Button key={value} type="button" variant={type === value ? 'default' : 'outline'} aria-pressed={type === value} onClick={() => setType(value)}>
                {label}
              </Button>
            ))}
          </div>
          <div className="space-y-1">
            <Label htmlFor="enroll-fee">Fee (₹, optional)</Label>
            <Input id="enroll-fee" inputMode="decimal" value={fee} onChange={(e) => setFee(e.target.value)} />
            <p className="text-xs text-muted-foreground">Leave blank for program default</p>
          </div>
          <Feedback text={problem} />
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={onClose}>
              Cancel
            </Button>
            <Button disabled={busy} onClick={() => void run()}>
              Create bill &amp; enroll
            </Button>
          </div>
        </div>
      </DialogContent>
    </Dialog>
  );
}

/** Extends the membership by its own plan's days for its own fee, both changeable, with a bill. */
export function ExtendDialog({
  customerId,
  membership,
  program,
  onClose,
}: {
  customerId: string;
  membership: { membershipId: string; type: string | null };
  program: MembershipProgram | undefined;
  onClose: () => void;
}) {
  const { push } = useShopRouter();
  const [draft, setDraft] = useState(() => renewalDraft(membership.type, program));
  // Each opening starts with nobody credited.
  const [staff, setStaff] = useState<MemberSaleStaff | null>(null);
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const run = async () => {
    const attempt = extendBody(customerId, membership.membershipId, draft, staff);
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
      setProblem(errorText(error, 'Could not extend membership'));
      setBusy(false);
    }
  };
  return (
    <Dialog open onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{draft.type === 'YEARLY' ? 'Extend yearly membership' : 'Extend membership'}</DialogTitle>
        </DialogHeader>
        <div className="space-y-3">
          <div className="space-y-1">
            <Label htmlFor="extend-days">Extend by (days)</Label>
            <Input id="extend-days" type="number" min={1} max={3650} step={1} value={draft.days} onChange={(e) => setDraft({ ...draft, days: e.target.value })} />
          </div>
          <div className="space-y-1">
            <Label htmlFor="extend-fee">Renewal fee (₹)</Label>
            <Input id="extend-fee" inputMode="decimal" value={draft.fee} onChange={(e) => setDraft({ ...draft, fee: e.target.value })} />
          </div>
          <MemberStaffSelect id="extend-staff" value={staff} onChange={setStaff} />
          <Feedback text={problem} />
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={onClose}>
              Cancel
            </Button>
            <Button disabled={busy} onClick={() => void run()}>
              Bill &amp; extend
            </Button>
          </div>
        </div>
      </DialogContent>
    </Dialog>
  );
}

export function TopUpDialog({ customerId, onClose, onDone }: { customerId: string; onClose: () => void; onDone: () => void }) {
  const [amount, setAmount] = useState('');
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const value = walletTopUpAmount(amount);
  const run = async () => {
    if (value === null) return;
    setBusy(true);
    setProblem(null);
    try {
      await apiFetch('/api/v1/shop/engagement/wallet/top-up', {
        method: 'POST',
        body: JSON.stringify({ customerId, amountRupees: value, paymentMethod: 'CASH', clientId: newClientId() }),
      });
      onDone();
    } catch (error) {
      setProblem(errorText(error, 'Could not top up wallet'));
      setBusy(false);
    }
  };
  return (
    <Dialog open onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Top up wallet</DialogTitle>
        </DialogHeader>
        <div className="space-y-3">
          <div className="space-y-1">
            <Label htmlFor="top-up-amount">Amount (₹)</Label>
            <Input id="top-up-amount" type="number" min={1} step="0.01" inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} />
          </div>
          <Feedback text={problem} />
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={onClose}>
              Cancel
            </Button>
            <Button disabled={busy || value === null} onClick={() => void run()}>
              Add to wallet
            </Button>
          </div>
        </div>
      </DialogContent>
    </Dialog>
  );
}
