'use client';

import { useState } from 'react';
import { apiFetch, invalidatePrefix } from '@/foundation/api';
import { paiseToRupeeText, toWholePaise } from '@/foundation/money';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Label } from '@/foundation/ui';
import { expenseDraftProblem, type ExpenseDraft, type ProjectExpense } from './expenseRules';

export function EditExpenseDialog({ expense, projectId, onClose }: { expense: ProjectExpense; projectId: string; onClose: () => void }) {
  const [draft, setDraft] = useState<ExpenseDraft>({
    description: expense.description ?? '',
    amount: paiseToRupeeText(toWholePaise(expense.amountPaise)).replace(/\.00$/, ''),
    expenseDate: expense.expenseDate ?? '',
  });
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  async function save() {
    const problem = expenseDraftProblem(draft, 'Please fill in description');
    if (problem) return setError(problem);
    setSaving(true);
    try {
      await apiFetch(`/api/v1/expenses/${encodeURIComponent(expense.id)}`, {
        method: 'PATCH',
        body: JSON.stringify({ amount: draft.amount.trim(), description: draft.description.trim(), expenseDate: draft.expenseDate }),
      });
      await invalidatePrefix(`project:${projectId}`);
      onClose();
    } catch {
      setError('Could not update expense');
    } finally {
      setSaving(false);
    }
  }
  const set = (patch: Partial<ExpenseDraft>) => { setDraft((d) => ({ ...d, ...patch })); setError(null); };
  return (
    <Dialog open onOpenChange={(open) => { if (!open) onClose(); }}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Edit your expense</DialogTitle>
          <DialogDescription>You can edit your latest expense within 24 hours. Changes are marked as edited in Activity.</DialogDescription>
        </DialogHeader>
        <Label htmlFor="edit-expense-reason">Reason</Label>
        <Input id="edit-expense-reason" value={draft.description} onChange={(e) => set({ description: e.target.value })} />
        <Label htmlFor="edit-expense-amount">Amount (₹)</Label>
        <Input id="edit-expense-amount" inputMode="decimal" value={draft.amount} onChange={(e) => set({ amount: e.target.value })} />
        <Label htmlFor="edit-expense-date">Date</Label>
        <Input id="edit-expense-date" type="date" value={draft.expenseDate} onChange={(e) => set({ expenseDate: e.target.value })} />
        {error ? <p className="text-sm text-destructive">{error}</p> : null}
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>Cancel</Button>
          <Button onClick={() => void save()} disabled={saving}>{saving ? 'Saving...' : 'Save'}</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
