'use client';

import { useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { formatINR, orgTodayKey } from '@/foundation/format';
import { toWholePaise, type PaiseInput } from '@/foundation/money';
import { useAuthStore } from '@/foundation/session';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label, Textarea } from '@/foundation/ui';
import type { StaffRecord } from '../records/staffRecord';

export interface StaffAdvance {
  id: string;
  staff: { name: string };
  amountPaise: PaiseInput;
  repaidPaise: PaiseInput;
  notes: string | null;
  givenDate?: string | null;
  createdAt: string;
}

export const ADVANCE_PAYMENT_METHODS = ['CASH', 'UPI', 'CARD', 'BANK', 'OTHER'] as const;
export const ADVANCE_MISSING_TEXT = 'Select staff and enter amount';

/** The advance form's check: a member and an amount above zero, else the form's sentence. */
export function advanceFormProblem(staffId: string, amount: string): string | null {
  const n = Number(amount.trim());
  return !staffId || amount.trim() === '' || !Number.isFinite(n) || n <= 0 ? ADVANCE_MISSING_TEXT : null;
}

interface Props {
  staff: StaffRecord[];
  open: StaffAdvance[];
  onClose(): void;
  onSaved(): void | Promise<void>;
}

/** Mid-month cash to a member: posted as a shop expense, recovered when the salary is paid. */
export function AdvancePanel({ staff, open, onClose, onSaved }: Props) {
  const zone = useAuthStore((s) => s.timezone);
  const today = orgTodayKey(zone);
  const [staffId, setStaffId] = useState('');
  const [amount, setAmount] = useState('');
  const [date, setDate] = useState(today);
  const [method, setMethod] = useState<(typeof ADVANCE_PAYMENT_METHODS)[number]>('CASH');
  const [notes, setNotes] = useState('');
  const [saving, setSaving] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  const save = async () => {
    const missing = advanceFormProblem(staffId, amount);
    if (missing) {
      setProblem(missing);
      return;
    }
    setSaving(true);
    setProblem(null);
    try {
      await apiFetch('/api/v1/staff/advances', {
        method: 'POST',
        body: JSON.stringify({ staffId, amountRupees: amount.trim(), notes: notes.trim() || null, givenDate: date, paymentMethod: method }),
      });
      setStaffId('');
      setAmount('');
      setNotes('');
      setDate(today);
      await onSaved();
    } catch (error) {
      setProblem(error instanceof Error ? error.message : 'Could not save advance');
    } finally {
      setSaving(false);
    }
  };

  return (
    <Card data-testid="advance-panel">
      <CardHeader>
        <CardTitle>Record advance &amp; expense</CardTitle>
        <CardDescription>Mid-month cash to staff — posts to shop expenses, deducted at salary</CardDescription>
      </CardHeader>
      <CardContent className="grid gap-3">
        <div className="grid gap-3 md:grid-cols-2">
          <div className="grid gap-1">
            <Label htmlFor="advance-staff">Staff member</Label>
            <select id="advance-staff" className="h-9 rounded-md border bg-background px-2 text-sm" value={staffId} onChange={(e) => setStaffId(e.target.value)}>
              <option value="">Choose…</option>
              {staff.map((m) => (
                <option key={m.id} value={m.id}>
                  {m.name} · {m.roleTitle}
                </option>
              ))}
            </select>
          </div>
          <div className="grid gap-1">
            <Label htmlFor="advance-amount">Amount (₹)</Label>
            <Input id="advance-amount" type="number" min="0.01" step="0.01" placeholder="500" value={amount} onChange={(e) => setAmount(e.target.value)} />
          </div>
          <div className="grid gap-1">
            <Label htmlFor="advance-date">Date given</Label>
            <Input id="advance-date" type="date" max={today} value={date} onChange={(e) => setDate(e.target.value || today)} />
          </div>
          <div className="grid gap-1">
            <Label htmlFor="advance-method">Payment method</Label>
            <select id="advance-method" className="h-9 rounded-md border bg-background px-2 text-sm" value={method} onChange={(e) => setMethod(e.target.value as typeof method)}>
              {ADVANCE_PAYMENT_METHODS.map((m) => (
                <option key={m} value={m}>
                  {m}
                </option>
              ))}
            </select>
          </div>
        </div>
        <div className="grid gap-1">
          <Label htmlFor="advance-notes">Reason / note</Label>
          <Textarea id="advance-notes" maxLength={500} placeholder="e.g. Emergency — medical bill" value={notes} onChange={(e) => setNotes(e.target.value)} />
          <p className="text-xs text-muted-foreground">Saved on the expense and shown in payroll when salary is paid.</p>
        </div>
        {problem ? (
          <p role="alert" className="text-sm text-destructive">
            {problem}
          </p>
        ) : null}
        <div className="flex gap-2">
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={saving} onClick={() => void save()}>
            {saving ? 'Saving…' : 'Save advance'}
          </Button>
        </div>
        {open.length > 0 ? (
          <ul className="grid gap-1 border-t pt-3 text-sm">
            {open.map((a) => (
              <li key={a.id}>
                {formatINR(a.amountPaise)} given · Due {formatINR(toWholePaise(a.amountPaise) - toWholePaise(a.repaidPaise))}
                {a.notes ? <span className="text-muted-foreground"> · {a.notes}</span> : null}
                <span className="text-muted-foreground"> · {(a.givenDate ?? a.createdAt).slice(0, 10)}</span>
              </li>
            ))}
          </ul>
        ) : null}
      </CardContent>
    </Card>
  );
}
