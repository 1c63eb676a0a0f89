'use client';

import type { ReactNode } from 'react';
import { Label } from '@/foundation/ui';

/** A labelled input of the product forms, with its hint underneath. */
export function FormField({ label, hint, children, className }: { label: string; hint?: string; children: ReactNode; className?: string }) {
  return (
    <div className={className ?? 'flex flex-col gap-1'}>
      <Label>{label}</Label>
      {children}
      {hint && <p className="text-xs text-muted-foreground">{hint}</p>}
    </div>
  );
}

export const FORM_SELECT_CLASS = 'h-11 rounded-md border bg-background px-2 text-sm';
