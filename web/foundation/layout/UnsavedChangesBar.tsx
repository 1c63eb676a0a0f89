'use client';

import { TriangleAlert } from 'lucide-react';
import { Button } from '../ui/Button';
import { DEFAULT_UNSAVED_MESSAGE, HELD_UNSAVED_MESSAGE, useUnsavedChanges } from './unsavedChanges';

/** The bar that asks to save or discard while a form has changes. */
export function UnsavedChangesBar() {
  const guard = useUnsavedChanges();
  if (!guard?.dirty) return null;
  const held = guard.held !== null;
  return (
    <div
      role="alert"
      className="sticky bottom-16 z-40 mx-auto flex w-full max-w-3xl flex-wrap items-center gap-3 rounded-lg border border-amber-300 bg-amber-50 px-4 py-3 text-amber-950 shadow-lg dark:border-amber-700 dark:bg-amber-950 dark:text-amber-50 md:bottom-4"
      data-testid="unsaved-changes-bar"
    >
      <TriangleAlert aria-hidden className="h-4 w-4 shrink-0" />
      <div className="min-w-0 flex-1 text-sm">
        <p className="font-semibold">Unsaved changes</p>
        <p>{held ? HELD_UNSAVED_MESSAGE : (guard.message ?? DEFAULT_UNSAVED_MESSAGE)}</p>
      </div>
      <div className="flex gap-2">
        {held ? (
          <Button size="sm" variant="ghost" onClick={guard.stay} disabled={guard.saving}>
            Stay
          </Button>
        ) : null}
        <Button size="sm" variant="outline" onClick={guard.discard} disabled={guard.saving}>
          Discard
        </Button>
        <Button size="sm" onClick={() => void guard.save()} disabled={guard.saving}>
          {guard.saving ? 'Saving…' : held ? 'Save & continue' : 'Save'}
        </Button>
      </div>
    </div>
  );
}
