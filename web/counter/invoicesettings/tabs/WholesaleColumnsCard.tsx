'use client';

import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input } from '@/foundation/ui';
import { defaultLabelForWholesaleColumnSource, isFixedWholesaleColumnSource, wholesaleColumnSourceHint, type WholesaleInvoiceColumn } from '../../settings';
import type { TabProps } from './fields';

const ADDABLE: readonly [string, string][] = [
  ['partNumber', 'Part number'],
  ['accession', 'SM / accession'],
  ['manual', 'Custom column'],
];

/** The wholesale GST A4 bill's line columns: shown or not, renamed, reordered, added. */
export function WholesaleColumnsCard({ values, update }: TabProps) {
  const columns = values.wholesaleColumns;
  const set = (next: WholesaleInvoiceColumn[]) => update((v) => ({ ...v, wholesaleColumns: next }));
  const change = (index: number, patch: Partial<WholesaleInvoiceColumn>) =>
    set(columns.map((c, i) => (i === index ? { ...c, ...patch } : c)));
  const move = (index: number, by: number) => {
    const target = index + by;
    if (target < 0 || target >= columns.length) return;
    const next = [...columns];
    [next[index], next[target]] = [next[target] as WholesaleInvoiceColumn, next[index] as WholesaleInvoiceColumn];
    set(next);
  };
  const add = (source: string) => {
    let n = columns.length + 1;
    while (columns.some((c) => c.id === `col-${n}`)) n += 1;
    set([...columns, { id: `col-${n}`, label: defaultLabelForWholesaleColumnSource(source), source, enabled: true }]);
  };
  return (
    <Card>
      <CardHeader>
        <CardTitle>GST A4 line columns</CardTitle>
        <CardDescription>Show, rename or reorder the columns of the wholesale tax invoice.</CardDescription>
      </CardHeader>
      <CardContent className="grid gap-2">
        {columns.map((column, index) => (
          <div key={column.id} className="flex flex-wrap items-center gap-2" data-testid="wholesale-column">
            <input
              type="checkbox"
              aria-label={`Show ${column.label}`}
              checked={column.enabled !== false}
              onChange={(e) => change(index, { enabled: e.target.checked })}
            />
            <Input aria-label={`Label of ${column.label}`} className="w-48" maxLength={40} value={column.label} onChange={(e) => change(index, { label: e.target.value })} />
            <span className="text-xs text-muted-foreground">{wholesaleColumnSourceHint(column.source)}</span>
            <span className="ml-auto flex gap-1">
              <Button size="sm" variant="outline" aria-label={`Move ${column.label} up`} onClick={() => move(index, -1)}>
                ↑
              </Button>
              <Button size="sm" variant="outline" aria-label={`Move ${column.label} down`} onClick={() => move(index, 1)}>
                ↓
              </Button>
              {isFixedWholesaleColumnSource(column.source) ? null : (
                <Button size="sm" variant="outline" aria-label={`Remove ${column.label}`} onClick={() => set(columns.filter((_, i) => i !== index))}>
                  ✕
                </Button>
              )}
            </span>
          </div>
        ))}
        <div className="flex flex-wrap gap-2 pt-2">
          {ADDABLE.map(([source, label]) => (
            <Button key={source} size="sm" variant="outline" onClick={() => add(source)}>
              Add {label}
            </Button>
          ))}
        </div>
      </CardContent>
    </Card>
  );
}
