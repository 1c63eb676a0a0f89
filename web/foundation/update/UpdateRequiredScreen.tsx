'use client';

import { Button } from '../ui/Button';
import type { UpdateState } from './updateState';
import { UPDATE_TEXTS } from './updateTexts';

export interface UpdateRequiredScreenProps {
  update: UpdateState;
  running: boolean;
  message: string | null;
  onUpdate: () => void;
}

/** Full screen above every other layer; it cannot be put away, only the update ends it. */
export function UpdateRequiredScreen({ update, running, message, onUpdate }: UpdateRequiredScreenProps) {
  return (
    <div
      role="alertdialog"
      aria-modal="true"
      aria-labelledby="kx-update-required-title"
      className="fixed inset-0 z-[2147483000] flex items-center justify-center overflow-y-auto bg-background p-6"
    >
      <div className="flex w-full max-w-md flex-col gap-4">
        <h1 id="kx-update-required-title" className="text-2xl font-semibold tracking-tight">
          {UPDATE_TEXTS.requiredTitle}
        </h1>
        <p className="text-sm text-muted-foreground">{UPDATE_TEXTS.requiredBody(update.minRequired, update.current)}</p>
        {update.notes ? <p className="whitespace-pre-line text-sm">{update.notes}</p> : null}
        <ol className="list-decimal space-y-1 pl-5 text-sm">
          {UPDATE_TEXTS.requiredSteps(update.latest).map((step) => (
            <li key={step}>{step}</li>
          ))}
        </ol>
        {message ? (
          <p role="alert" className="text-sm text-destructive">
            {message}
          </p>
        ) : null}
        <Button onClick={onUpdate} disabled={running} autoFocus>
          {running ? UPDATE_TEXTS.updating : UPDATE_TEXTS.downloadUpdate}
        </Button>
      </div>
    </div>
  );
}
