'use client';

import { useState, type FormEvent } from 'react';
import { emitDevModeChange, storeDevModeUnlock } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input } from '@/foundation/ui';
import { useDevMode, useDevModeDialogStore } from './devMode';
import { checkUnlockCode, sanitizeUnlockCode, type UnlockPost } from './unlockCode';

/** "Developer Mode": the retail bills' unlock on this device. */
export function DevModeDialog({ post }: { post?: UnlockPost }) {
  const open = useDevModeDialogStore((s) => s.open);
  const setOpen = useDevModeDialogStore((s) => s.setOpen);
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const { unlocked } = useDevMode();
  const [code, setCode] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);

  const close = (next: boolean) => {
    if (!next) {
      // The typed code never outlives the dialog.
      setCode('');
      setError(null);
    }
    setOpen(next);
  };

  async function submit(event: FormEvent) {
    event.preventDefault();
    const typed = code.trim();
    if (typed === '' || sending || !orgId) return;
    setSending(true);
    setError(null);
    const problem = await checkUnlockCode(typed, post);
    setSending(false);
    if (problem) {
      setError(problem);
      return;
    }
    storeDevModeUnlock(orgId, typed);
    emitDevModeChange();
    close(false);
  }

  return (
    <Dialog open={open} onOpenChange={close}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Developer Mode</DialogTitle>
          {unlocked ? <DialogDescription>Developer Mode is active on this device.</DialogDescription> : null}
        </DialogHeader>
        {unlocked ? (
          <DialogFooter>
            <Button onClick={() => close(false)}>Close</Button>
          </DialogFooter>
        ) : (
          <form onSubmit={submit} className="grid gap-4" noValidate>
            <Input
              type="password"
              autoFocus
              autoComplete="off"
              aria-label="Enter unlock code"
              placeholder="Enter unlock code"
              value={code}
              onChange={(event) => setCode(sanitizeUnlockCode(event.target.value))}
            />
            {error ? (
              <p role="alert" className="text-sm text-destructive">
                {error}
              </p>
            ) : null}
            <DialogFooter>
              <Button type="button" variant="outline" onClick={() => close(false)}>
                Cancel
              </Button>
              <Button type="submit" disabled={code.trim() === '' || sending}>
                Unlock
              </Button>
            </DialogFooter>
          </form>
        )}
      </DialogContent>
    </Dialog>
  );
}
