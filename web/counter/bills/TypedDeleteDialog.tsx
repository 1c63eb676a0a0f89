'use client';

import { useState } from 'react';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input } from '@/foundation/ui';
import { isInvoiceHardDeleteConfirmed } from './invoiceDelete';

/** A permanent delete asks for the word typed out, so a stray click never removes a bill. */
export function TypedDeleteDialog({
  texts,
  busy,
  onClose,
  onConfirm,
}: {
  texts: { title: string; body: string; button: string };
  busy: boolean;
  onClose: () => void;
  onConfirm: () => void;
}) {
  const [word, setWord] = useState('');
  return (
    <Dialog open onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{texts.title}</DialogTitle>
          <DialogDescription>{texts.body}</DialogDescription>
        </DialogHeader>
        <Input aria-label="Type confirm" value={word} onChange={(event) => setWord(event.target.value)} placeholder="confirm" autoFocus />
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="destructive" disabled={!isInvoiceHardDeleteConfirmed(word) || busy} onClick={onConfirm}>
            {busy ? 'Deleting…' : texts.button}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
