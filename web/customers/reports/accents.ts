import { cn } from '@/foundation/ui';

/** The colour families of report tiles, chart cards and hub cards. */
export const REPORT_ACCENTS = ['blue', 'emerald', 'violet', 'amber', 'rose', 'cyan', 'orange', 'indigo'] as const;
export type ReportAccent = (typeof REPORT_ACCENTS)[number];

interface AccentClasses {
  /** Tile and chart-card edge and wash. */
  card: string;
  /** The round behind a tile's or hub card's icon. */
  icon: string;
  /** The chart's drawing colour. */
  stroke: string;
}

// Whole class names, so the style builder keeps every one of them.
const ACCENTS: Record<ReportAccent, AccentClasses> = {
  blue: { card: 'border-blue-200 bg-blue-50/60 dark:border-blue-900 dark:bg-blue-950/30', icon: 'bg-blue-100 text-blue-700 dark:bg-blue-900/60 dark:text-blue-200', stroke: '#2563eb' },
  emerald: { card: 'border-emerald-200 bg-emerald-50/60 dark:border-emerald-900 dark:bg-emerald-950/30', icon: 'bg-emerald-100 text-emerald-700 dark:bg-emerald-900/60 dark:text-emerald-200', stroke: '#059669' },
  violet: { card: 'border-violet-200 bg-violet-50/60 dark:border-violet-900 dark:bg-violet-950/30', icon: 'bg-violet-100 text-violet-700 dark:bg-violet-900/60 dark:text-violet-200', stroke: '#7c3aed' },
  amber: { card: 'border-amber-200 bg-amber-50/60 dark:border-amber-900 dark:bg-amber-950/30', icon: 'bg-amber-100 text-amber-700 dark:bg-amber-900/60 dark:text-amber-200', stroke: '#d97706' },
  rose: { card: 'border-rose-200 bg-rose-50/60 dark:border-rose-900 dark:bg-rose-950/30', icon: 'bg-rose-100 text-rose-700 dark:bg-rose-900/60 dark:text-rose-200', stroke: '#e11d48' },
  cyan: { card: 'border-cyan-200 bg-cyan-50/60 dark:border-cyan-900 dark:bg-cyan-950/30', icon: 'bg-cyan-100 text-cyan-700 dark:bg-cyan-900/60 dark:text-cyan-200', stroke: '#0891b2' },
  orange: { card: 'border-orange-200 bg-orange-50/60 dark:border-orange-900 dark:bg-orange-950/30', icon: 'bg-orange-100 text-orange-700 dark:bg-orange-900/60 dark:text-orange-200', stroke: '#ea580c' },
  indigo: { card: 'border-indigo-200 bg-indigo-50/60 dark:border-indigo-900 dark:bg-indigo-950/30', icon: 'bg-indigo-100 text-indigo-700 dark:bg-indigo-900/60 dark:text-indigo-200', stroke: '#4f46e5' },
};

export function accentClasses(accent: ReportAccent = 'blue'): AccentClasses {
  return ACCENTS[accent] ?? ACCENTS.blue;
}

/** A KPI card's accent: its own, else emerald for a gain, rose for a loss, blue otherwise. */
export function kpiAccent(accent: ReportAccent | undefined, tone: 'positive' | 'negative' | undefined): ReportAccent {
  if (accent) return accent;
  if (tone === 'positive') return 'emerald';
  if (tone === 'negative') return 'rose';
  return 'blue';
}

/** A hub card: its accent's wash; only an enabled card lifts under the pointer. */
export function reportHubCardAccentClass(accent: ReportAccent, disabled = false): string {
  return cn(
    'block rounded-xl border p-4 transition',
    accentClasses(accent).card,
    disabled ? 'cursor-not-allowed opacity-60' : 'hover:-translate-y-0.5 hover:shadow-md',
  );
}

export function reportHubIconClass(accent: ReportAccent): string {
  return cn('flex h-9 w-9 shrink-0 items-center justify-center rounded-lg', accentClasses(accent).icon);
}

/** Payment-mix ring colours, used in turn. */
export const PAYMENT_MIX_COLOURS = ['#2563eb', '#059669', '#d97706', '#7c3aed', '#e11d48', '#0891b2'] as const;
