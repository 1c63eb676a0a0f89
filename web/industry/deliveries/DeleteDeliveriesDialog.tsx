'use client';

import { useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Label } from '../projects/projectKit';
import { deleteDialogTitle } from './deliveryRecords';

/** One record goes by the single delete, several by the bulk one; the password travels only here. */
export async function deleteDeliveries(ids: readonly string[], password: string): Promise<void> {
  const [only] = ids;
  if (ids.length === 1 && only !== undefined) {
    await apiFetch(`/api/v1/deliveries/${encodeURIComponent(only)}`, { method: 'DELETE', body: JSON.stringify({ password }) });
  } else {
    await apiFetch('/api/v1/deliveries/bulk-delete', { method: 'POST', body: JSON.stringify({ ids, password }) });
  }
}

export function DeleteDeliveriesDialog({ ids, open, onOpenChange, onDeleted }: {
  ids: readonly string[];
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onDeleted: () => void;
}) {
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  async function confirm() {
    setBusy(true);
    setProblem(null);
    try {
      await deleteDeliveries(ids, password);
      setPassword('');
      onDeleted();
      onOpenChange(false);
    } catch (error) {
      // A refused password keeps the dialog, the field and the selection as they were.
      setProblem(error instanceof Error && error.message ? error.message : 'Could not delete');
    } finally {
      setBusy(false);
    }
  }
  return (
    <Dialog open={open} onOpenChange={(next) => { if (!next) { setPassword(''); setProblem(null); } onOpenChange(next); }}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{deleteDialogTitle(ids.length)}</DialogTitle>
          <DialogDescription>This permanently removes shipment data. Enter your account password to confirm.</DialogDescription>
        </DialogHeader>
        <div className="space-y-1">
          <Label htmlFor="delete-password">Password</Label>
          <Input id="delete-password" type="password" autoComplete="current-password" value={password} onChange={(e) => setPassword(e.target.value)} />
          {problem ? <p className="text-sm text-destructive" role="alert">{problem}</p> : null}
        </div>
        <DialogFooter>
          <Button variant="destructive" disabled={busy || password.trim() === ''} onClick={() => void confirm()}>
            {busy ? 'Deleting…' : 'Delete permanently'}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
