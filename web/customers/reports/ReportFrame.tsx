'use client';

import { ArrowLeft } from 'lucide-react';
import type { ComponentProps, ReactNode } from 'react';
import { Card, CardContent, ShopNavLink, cn } from '@/foundation/ui';
import { accentClasses, kpiAccent, type ReportAccent } from './accents';

/** A report page's centred column. */
export function ReportPageShell({ className, ...props }: ComponentProps<'div'>) {
  return <div className={cn('mx-auto w-full max-w-7xl space-y-5 px-4 py-6 md:px-6', className)} {...props} />;
}

export interface ReportHeroProps {
  title: ReactNode;
  description?: ReactNode;
  actions?: ReactNode;
}

/** The banner at the top of the reports hub. */
export function ReportHero({ title, description, actions }: ReportHeroProps) {
  return (
    <div className="flex flex-col gap-3 rounded-2xl border bg-gradient-to-r from-blue-50 via-violet-50 to-emerald-50 p-5 sm:flex-row sm:items-center sm:justify-between dark:from-blue-950/40 dark:via-violet-950/40 dark:to-emerald-950/40">
      <div className="min-w-0">
        <h1 className="text-2xl font-semibold tracking-tight">{title}</h1>
        {description ? <p className="mt-1 text-sm text-muted-foreground">{description}</p> : null}
      </div>
      {actions ? <div className="flex flex-wrap items-center gap-2">{actions}</div> : null}
    </div>
  );
}

export interface ReportPageHeaderProps {
  backHref?: string;
  backLabel?: string;
  title: ReactNode;
  description?: ReactNode;
  actions?: ReactNode;
}

/** A report's own title, with the way back to the hub. */
export function ReportPageHeader({ backHref, backLabel = 'All reports', title, description, actions }: ReportPageHeaderProps) {
  return (
    <div className="space-y-2">
      {backHref ? (
        <ShopNavLink href={backHref} className="inline-flex items-center gap-1 text-sm text-muted-foreground hover:text-foreground">
          <ArrowLeft className="h-4 w-4" aria-hidden />
          {backLabel}
        </ShopNavLink>
      ) : null}
      <div className="flex flex-col gap-3 sm:flex-row sm:items-start sm:justify-between">
        <div className="min-w-0">
          <h1 className="text-2xl font-semibold tracking-tight">{title}</h1>
          {description ? <p className="mt-1 text-sm text-muted-foreground">{description}</p> : null}
        </div>
        {actions ? <div className="flex flex-wrap items-center gap-2">{actions}</div> : null}
      </div>
    </div>
  );
}

/** The card that holds a report's filters. */
export function ReportToolbarCard({ className, children, ...props }: ComponentProps<'div'>) {
  return (
    <Card className={className} {...props}>
      <CardContent className="flex flex-wrap items-center gap-3 p-4">{children}</CardContent>
    </Card>
  );
}

interface TileProps {
  label: ReactNode;
  value: ReactNode;
  hint?: ReactNode;
  icon?: ReactNode;
}

function Tile({ label, value, hint, icon, accent, valueClass, testId }: TileProps & { accent: ReportAccent; valueClass?: string; testId?: string }) {
  const colours = accentClasses(accent);
  return (
    <div className={cn('rounded-xl border p-4', colours.card)} data-testid={testId} data-accent={accent}>
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <div className="text-xs font-medium uppercase tracking-wide text-muted-foreground">{label}</div>
          <div className={cn('mt-1 truncate text-2xl font-semibold tabular-nums', valueClass)} data-testid={testId ? `${testId}-value` : undefined}>
            {value}
          </div>
        </div>
        {icon ? <div className={cn('flex h-9 w-9 shrink-0 items-center justify-center rounded-lg', colours.icon)}>{icon}</div> : null}
      </div>
      {hint ? <div className="mt-1 text-xs text-muted-foreground">{hint}</div> : null}
    </div>
  );
}

export interface ReportKpiCardProps extends TileProps {
  tone?: 'positive' | 'negative';
  accent?: ReportAccent;
  testId?: string;
}

/** A headline figure; a tone colours the value green or red. */
export function ReportKpiCard({ tone, accent, ...tile }: ReportKpiCardProps) {
  const valueClass = tone === 'positive' ? 'text-emerald-600 dark:text-emerald-400' : tone === 'negative' ? 'text-rose-600 dark:text-rose-400' : undefined;
  return <Tile {...tile} accent={kpiAccent(accent, tone)} valueClass={valueClass} />;
}

export interface ReportSummaryTileProps extends TileProps {
  accent?: ReportAccent;
  testId?: string;
}

export function ReportSummaryTile({ accent = 'blue', ...tile }: ReportSummaryTileProps) {
  return <Tile {...tile} accent={accent} />;
}

export interface ReportChartCardProps {
  title: ReactNode;
  subtitle?: ReactNode;
  accent?: ReportAccent;
  children: ReactNode;
  className?: string;
}

/** A titled card holding one chart. */
export function ReportChartCard({ title, subtitle, accent = 'blue', children, className }: ReportChartCardProps) {
  return (
    <section className={cn('min-w-0 rounded-xl border bg-card p-4', className)} data-accent={accent}>
      <div className="mb-3 flex items-center gap-2">
        <span className="h-4 w-1.5 rounded-full" style={{ backgroundColor: accentClasses(accent).stroke }} aria-hidden />
        <div className="min-w-0">
          <h2 className="text-sm font-semibold">{title}</h2>
          {subtitle ? <p className="text-xs text-muted-foreground">{subtitle}</p> : null}
        </div>
      </div>
      {children}
    </section>
  );
}
