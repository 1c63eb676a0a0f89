'use client';

import type { ReactNode } from 'react';
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
  cn,
} from '@/foundation';

/** The shared card look of the settings pages. */
export const settingsCardClass = 'rounded-xl border-0 bg-card p-4 shadow-sm sm:p-5';

export function SettingsPageHeader({ title, description }: { title: string; description?: string }) {
  return (
    <header className="mb-4 space-y-1">
      <h2 className="text-xl font-semibold tracking-tight">{title}</h2>
      {description ? <p className="text-sm text-muted-foreground">{description}</p> : null}
    </header>
  );
}

export function SettingsSection({ title, description, children }: { title: string; description?: string; children: ReactNode }) {
  return (
    <section className="space-y-3" aria-label={title}>
      <div>
        <h3 className="text-base font-semibold">{title}</h3>
        {description ? <p className="text-sm text-muted-foreground">{description}</p> : null}
      </div>
      {children}
    </section>
  );
}

export function SettingsTwoColumn({ left, right }: { left: ReactNode; right: ReactNode }) {
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <div className="min-w-0 space-y-4">{left}</div>
      <div className="min-w-0 space-y-4">{right}</div>
    </div>
  );
}

export function SettingsCardGrid({ children }: { children: ReactNode }) {
  return <div className="grid gap-4 lg:grid-cols-2">{children}</div>;
}

export function SettingsScrollPanel({ children }: { children: ReactNode }) {
  return <div className="max-h-[min(70vh,720px)] overflow-y-auto overscroll-contain">{children}</div>;
}

export interface SettingsConfigRowProps {
  title: string;
  description: string;
  summary: string;
  open: boolean;
  onOpenChange(open: boolean): void;
  dialogTitle: string;
  dialogDescription?: string;
  children: ReactNode;
  disabled?: boolean;
}

/** A settings row with a one-line summary and a "Configure" dialog holding its fields. */
export function SettingsConfigRow({
  title,
  description,
  summary,
  open,
  onOpenChange,
  dialogTitle,
  dialogDescription,
  children,
  disabled = false,
}: SettingsConfigRowProps) {
  return (
    <div className={cn(settingsCardClass, 'flex flex-wrap items-center gap-3')} data-testid={`config-row-${title}`}>
      <div className="min-w-0 flex-1">
        <p className="text-sm font-semibold">{title}</p>
        <p className="text-xs text-muted-foreground">{description}</p>
        <p className="mt-1 truncate text-sm" data-testid="config-row-summary">
          {summary}
        </p>
      </div>
      <Button type="button" variant="outline" size="sm" disabled={disabled} onClick={() => onOpenChange(true)}>
        Configure
      </Button>
      <Dialog open={open} onOpenChange={onOpenChange}>
        <DialogContent className="max-h-[min(85vh,720px)] overflow-y-auto sm:max-w-2xl">
          <DialogHeader>
            <DialogTitle>{dialogTitle}</DialogTitle>
            {dialogDescription ? <DialogDescription>{dialogDescription}</DialogDescription> : null}
          </DialogHeader>
          {children}
        </DialogContent>
      </Dialog>
    </div>
  );
}
