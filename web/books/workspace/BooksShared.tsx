'use client';

import Link from 'next/link';
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';
import { formatINR } from '@/foundation/format';
import { Card, CardContent, CardDescription, CardHeader, CardTitle, cn } from '@/foundation/ui';
import type { BooksTone } from './workQueues';

const TONE_TEXT: Record<BooksTone, string> = {
  danger: 'text-red-700 dark:text-red-400',
  warning: 'text-amber-700 dark:text-amber-400',
  success: 'text-emerald-700 dark:text-emerald-400',
  plain: '',
};

const TONE_BOX: Record<BooksTone, string> = {
  danger: 'border-red-300 bg-red-50 text-red-900 dark:bg-red-950/40 dark:text-red-200',
  warning: 'border-amber-300 bg-amber-50 text-amber-900 dark:bg-amber-950/40 dark:text-amber-200',
  success: 'border-emerald-300 bg-emerald-50 text-emerald-900 dark:bg-emerald-950/40 dark:text-emerald-200',
  plain: 'bg-muted/40',
};

/** Paise from the wire (texts or numbers) in rupees. */
export function money(paise: unknown): string {
  return formatINR(typeof paise === 'string' || typeof paise === 'number' || typeof paise === 'bigint' ? paise : 0);
}

export function paiseBig(value: unknown): bigint {
  if (typeof value === 'bigint') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return BigInt(Math.round(value));
  if (typeof value === 'string' && /^-?\d+$/.test(value.trim())) return BigInt(value.trim());
  return 0n;
}

export interface StatusTile {
  label: string;
  value?: ReactNode;
  hint?: ReactNode;
  tone?: BooksTone;
  href?: string;
  loading?: boolean;
  error?: string | null;
}

export function StatusTiles({ tiles }: { tiles: readonly StatusTile[] }) {
  return (
    <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
      {tiles.map((tile) => {
        const body = (
          <div className="h-full rounded-lg border bg-card p-4" data-testid="books-tile">
            <div className="text-xs font-medium text-muted-foreground">{tile.label}</div>
            {tile.loading ? (
              <div className="mt-1 text-sm text-muted-foreground">Loading…</div>
            ) : tile.error ? (
              <div className="mt-1 text-sm text-red-700">{tile.error}</div>
            ) : (
              <>
                <div className={cn('mt-1 text-xl font-semibold tabular-nums', TONE_TEXT[tile.tone ?? 'plain'])}>{tile.value}</div>
                {tile.hint ? <div className="mt-1 text-xs text-muted-foreground">{tile.hint}</div> : null}
              </>
            )}
          </div>
        );
        return tile.href ? (
          <Link key={tile.label} href={tile.href} className="block hover:opacity-90">
            {body}
          </Link>
        ) : (
          <div key={tile.label}>{body}</div>
        );
      })}
    </div>
  );
}

export function SectionCard({ title, description, actions, children, className }: {
  title: ReactNode;
  description?: ReactNode;
  actions?: ReactNode;
  children?: ReactNode;
  className?: string;
}) {
  return (
    <Card className={className}>
      <CardHeader className="flex flex-row flex-wrap items-start justify-between gap-2 space-y-0 p-4">
        <div className="min-w-0">
          <CardTitle className="text-base">{title}</CardTitle>
          {description ? <CardDescription>{description}</CardDescription> : null}
        </div>
        {actions ? <div className="flex flex-wrap gap-2">{actions}</div> : null}
      </CardHeader>
      <CardContent className="p-4 pt-0">{children}</CardContent>
    </Card>
  );
}

export function NoticeBox({ tone = 'plain', title, children }: { tone?: BooksTone; title?: ReactNode; children?: ReactNode }) {
  return (
    <div className={cn('rounded-md border p-3 text-sm', TONE_BOX[tone])} role={tone === 'danger' ? 'alert' : undefined}>
      {title ? <div className="font-semibold">{title}</div> : null}
      {children}
    </div>
  );
}

export function BooksEmpty({ title, description, action }: { title: string; description?: string; action?: ReactNode }) {
  return (
    <div className="rounded-md border border-dashed p-6 text-center">
      <div className="font-medium">{title}</div>
      {description ? <p className="mt-1 text-sm text-muted-foreground">{description}</p> : null}
      {action ? <div className="mt-3">{action}</div> : null}
    </div>
  );
}

export interface TableColumn {
  key: string;
  header: ReactNode;
  align?: 'left' | 'right';
}

export interface TableRow {
  key: string;
  cells: Record<string, ReactNode>;
}

export function SimpleTable({ columns, rows, empty, onRowClick, footer }: {
  columns: readonly TableColumn[];
  rows: readonly TableRow[];
  empty: string;
  onRowClick?: (key: string) => void;
  footer?: Record<string, ReactNode>;
}) {
  if (!rows.length) return <p className="py-3 text-sm text-muted-foreground">{empty}</p>;
  return (
    <div className="overflow-x-auto">
      <table className="w-full text-sm">
        <thead className="text-left text-xs text-muted-foreground">
          <tr>
            {columns.map((c) => (
              <th key={c.key} className={cn('p-2', c.align === 'right' && 'text-right')}>{c.header}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr
              key={row.key}
              className={cn('border-t', onRowClick && 'cursor-pointer hover:bg-muted/50')}
              onClick={onRowClick ? () => onRowClick(row.key) : undefined}
            >
              {columns.map((c) => (
                <td key={c.key} className={cn('p-2', c.align === 'right' && 'text-right tabular-nums')}>{row.cells[c.key]}</td>
              ))}
            </tr>
          ))}
        </tbody>
        {footer ? (
          <tfoot>
            <tr className="border-t-2 font-semibold">
              {columns.map((c) => (
                <td key={c.key} className={cn('p-2', c.align === 'right' && 'text-right tabular-nums')}>{footer[c.key]}</td>
              ))}
            </tr>
          </tfoot>
        ) : null}
      </table>
    </div>
  );
}

interface Feedback {
  success: string | null;
  error: string | null;
}

interface FeedbackApi {
  feedback: Feedback;
  succeed: (text: string) => void;
  fail: (text: string) => void;
  show: (next: Partial<Feedback>) => void;
}

const FeedbackContext = createContext<FeedbackApi | null>(null);

/** The workspace's one place for the views' success notices and errors. */
export function BooksFeedbackProvider({ children }: { children: ReactNode }) {
  const [feedback, setFeedback] = useState<Feedback>({ success: null, error: null });
  const succeed = useCallback((text: string) => setFeedback({ success: text, error: null }), []);
  const fail = useCallback((text: string) => setFeedback({ success: null, error: text }), []);
  const show = useCallback((next: Partial<Feedback>) => setFeedback({ success: next.success ?? null, error: next.error ?? null }), []);
  const api = useMemo(() => ({ feedback, succeed, fail, show }), [feedback, succeed, fail, show]);
  return <FeedbackContext.Provider value={api}>{children}</FeedbackContext.Provider>;
}

export function useBooksFeedback(): FeedbackApi {
  const api = useContext(FeedbackContext);
  if (!api) throw new Error('useBooksFeedback needs BooksFeedbackProvider');
  return api;
}

export function BooksFeedback() {
  const { feedback } = useBooksFeedback();
  if (!feedback.success && !feedback.error) return null;
  return (
    <div className="space-y-2" data-testid="books-feedback">
      {feedback.success ? <NoticeBox tone="success">{feedback.success}</NoticeBox> : null}
      {feedback.error ? <NoticeBox tone="danger">{feedback.error}</NoticeBox> : null}
    </div>
  );
}

/** An error's message for the feedback, else the action's failure text. */
export function errorText(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message : null;
  return message && message.trim() ? message : fallback;
}
