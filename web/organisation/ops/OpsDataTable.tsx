'use client';

import { useMemo, useState, type ReactNode } from 'react';
import { Input, cn } from '@/foundation';

export function OpsPageHeader({ title, description, actions }: { title: string; description?: string; actions?: ReactNode }) {
  return (
    <header className="mb-4 flex flex-wrap items-start gap-3">
      <div className="min-w-0 flex-1 space-y-1">
        <h1 className="text-xl font-semibold tracking-tight">{title}</h1>
        {description ? <p className="text-sm text-muted-foreground">{description}</p> : null}
      </div>
      {actions ? <div className="flex flex-wrap gap-2">{actions}</div> : null}
    </header>
  );
}

export interface OpsColumn<Row> {
  key: string;
  header: string;
  cell(row: Row): ReactNode;
  /** The texts the filter box looks in. */
  searchable?(row: Row): readonly (string | null | undefined)[];
  className?: string;
  hideLabelOnMobile?: boolean;
}

export interface OpsDataTableProps<Row> {
  rows: readonly Row[];
  columns: readonly OpsColumn<Row>[];
  rowKey(row: Row): string;
  searchPlaceholder?: string;
  emptyMessage?: string;
  toolbar?: ReactNode;
}

/** The rows any of whose searchable texts holds the trimmed filter, compared in lower case. */
export function filterOpsRows<Row>(rows: readonly Row[], columns: readonly OpsColumn<Row>[], filter: string): Row[] {
  const wanted = filter.trim().toLowerCase();
  if (wanted === '') return [...rows];
  return rows.filter((row) =>
    columns.some((column) => (column.searchable?.(row) ?? []).some((text) => (text ?? '').toLowerCase().includes(wanted))),
  );
}

export function OpsDataTable<Row>({
  rows,
  columns,
  rowKey,
  searchPlaceholder = 'Search…',
  emptyMessage = 'No results.',
  toolbar,
}: OpsDataTableProps<Row>) {
  const [filter, setFilter] = useState('');
  const shown = useMemo(() => filterOpsRows(rows, columns, filter), [rows, columns, filter]);
  return (
    <div className="space-y-3">
      <div className="flex flex-wrap items-center gap-2">
        <Input
          className="max-w-xs"
          placeholder={searchPlaceholder}
          aria-label={searchPlaceholder}
          value={filter}
          onChange={(event) => setFilter(event.target.value)}
        />
        {toolbar}
      </div>
      {shown.length === 0 ? (
        <p className="py-6 text-center text-sm text-muted-foreground">{emptyMessage}</p>
      ) : (
        <>
          <div className="hidden overflow-x-auto md:block">
            <table className="w-full min-w-[640px] text-sm">
              <thead>
                <tr className="border-b text-left text-xs uppercase text-muted-foreground">
                  {columns.map((column) => (
                    <th key={column.key} className={cn('px-2 py-2 font-medium', column.className)}>
                      {column.header}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {shown.map((row) => (
                  <tr key={rowKey(row)} className="border-b last:border-b-0">
                    {columns.map((column) => (
                      <td key={column.key} className={cn('px-2 py-2 align-top', column.className)}>
                        {column.cell(row)}
                      </td>
                    ))}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          <ul className="space-y-2 md:hidden">
            {shown.map((row) => (
              <li key={rowKey(row)} className="rounded-lg border p-3 text-sm">
                {columns.map((column) => (
                  <div key={column.key} className="py-0.5">
                    {column.hideLabelOnMobile ? null : <span className="mr-2 text-xs text-muted-foreground">{column.header}</span>}
                    {column.cell(row)}
                  </div>
                ))}
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}
