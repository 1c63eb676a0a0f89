'use client';

import * as DialogPrimitive from '@radix-ui/react-dialog';
import { Button } from '../ui/Button';
import { cn } from '../ui/cn';
import { DialogDescription, DialogFooter, DialogHeader, DialogOverlay, DialogPortal, DialogTitle } from '../ui/Dialog';
import type { UpdateState } from './updateState';
import { UPDATE_TEXTS } from './updateTexts';

export interface UpdateAvailableDialogProps {
  /** The offered update; the dialog is open while there is one. */
  update: UpdateState | null;
  running: boolean;
  message: string | null;
  onUpdate: () => void;
  /** "Later", Escape or a click beside the dialog. */
  onDismiss: () => void;
}

/** The optional update's dialog; it has no close button, "Later" puts it off. */
export function UpdateAvailableDialog({ update, running, message, onUpdate, onDismiss }: UpdateAvailableDialogProps) {
  return (
    <DialogPrimitive.Root open={update !== null} onOpenChange={(open) => (open ? undefined : onDismiss())}>
      {update ? (
        <DialogPortal>
          <DialogOverlay />
          <DialogPrimitive.Content
            className={cn(
              'fixed left-1/2 top-1/2 z-50 grid w-[calc(100%-2rem)] max-w-lg -translate-x-1/2 -translate-y-1/2 gap-4',
              'rounded-lg border bg-background p-6 shadow-lg data-[state=open]:animate-kx-fade-in',
            )}
          >
            <DialogHeader className="pr-0">
              <DialogTitle>{UPDATE_TEXTS.availableTitle}</DialogTitle>
              <DialogDescription className="whitespace-pre-line">
                {UPDATE_TEXTS.availableBody(update.latest, update.current, update.notes)}
              </DialogDescription>
            </DialogHeader>
            {message ? (
              <p role="alert" className="text-sm text-destructive">
                {message}
              </p>
            ) : null}
            <DialogFooter>
              <Button variant="outline" onClick={onDismiss} disabled={running}>
                {UPDATE_TEXTS.later}
              </Button>
              <Button onClick={onUpdate} disabled={running}>
                {running ? UPDATE_TEXTS.updating : UPDATE_TEXTS.updateNow}
              </Button>
            </DialogFooter>
          </DialogPrimitive.Content>
        </DialogPortal>
      ) : null}
    </DialogPrimitive.Root>
  );
}
