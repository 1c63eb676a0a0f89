'use client';

import type { ComponentProps } from 'react';
import { cn, Input, Label } from '@/foundation/ui';

/** A labelled field of the site forms. */
export function SiteField({ id, label, className, ...input }: { id: string; label: string; className?: string } & ComponentProps<typeof Input>) {
  return (
    <div className={cn('space-y-1', className)}>
      <Label htmlFor={id}>{label}</Label>
      <Input id={id} {...input} />
    </div>
  );
}

/** What a site list shows instead of rows: its loader, its failure or its empty sentence. */
export function SiteListState({ loading, loadingText, error, empty, emptyText }: { loading: boolean; loadingText: string; error: boolean; empty: boolean; emptyText: string }) {
  if (loading) return <p className="py-4 text-sm text-muted-foreground" role="status">{loadingText}</p>;
  if (error) return <p className="py-4 text-sm text-destructive" role="alert">Could not load this list. Try again.</p>;
  if (empty) return <p className="py-4 text-sm text-muted-foreground">{emptyText}</p>;
  return null;
}
