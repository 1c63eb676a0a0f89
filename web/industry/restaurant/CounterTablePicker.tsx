'use client';

import { useEffect, useRef } from 'react';
import { Label } from '@/foundation/ui';
import { useModuleOn } from './FloorGate';
import { groupTablesByArea, TAKEAWAY, type RestaurantTable, type TableStatus } from './restaurantRecords';
import { useTables } from './useFloor';

const STATUS_WORDS: Readonly<Record<TableStatus, string>> = { FREE: 'Free', OCCUPIED: 'Occupied', RESERVED: 'Reserved', BILLED: 'Billed' };

/** A table as the counter's picker lists it: its name, seats and where it stands now. */
export function tableOptionLabel(table: RestaurantTable): string {
  return `${table.name} · ${table.seats} seats · ${STATUS_WORDS[table.status]}`;
}

export interface CounterTablePickerProps {
  tableId: string | null;
  onChange: (tableId: string | null) => void;
  disabled: boolean;
}

/**
 * Which table a restaurant's bill is for, on the counter: the floor's tables by area, or a
 * takeaway. Shown only with the tables module on; the bill's kitchen ticket names the table.
 */
export function CounterTablePicker(props: CounterTablePickerProps) {
  return useModuleOn('restaurant_tables') ? <TableSelect {...props} /> : null;
}

function TableSelect({ tableId, onChange, disabled }: CounterTablePickerProps) {
  const tables = useTables();
  const groups = groupTablesByArea(tables.data ?? []);
  // A bill saved (or a takeaway chosen) frees the picker: the floor may have moved meanwhile.
  const refetch = tables.refetch;
  const chosen = useRef(tableId);
  useEffect(() => {
    if (chosen.current !== null && tableId === null) void refetch();
    chosen.current = tableId;
  }, [tableId, refetch]);
  // A table gone from the floor is not kept on the bill out of sight.
  const gone = tableId !== null && tables.data !== undefined && !tables.data.some((table) => table.id === tableId);
  useEffect(() => {
    if (gone) onChange(null);
  }, [gone, onChange]);
  return (
    <div className="grid gap-1" data-testid="counter-table-picker">
      <Label htmlFor="counter-table">Table</Label>
      <select
        id="counter-table"
        className="h-9 rounded-md border bg-background px-2 text-sm"
        value={tableId ?? ''}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value || null)}
      >
        <option value="">{TAKEAWAY}</option>
        {groups.map((group) => (
          <optgroup key={group.area} label={group.area}>
            {group.tables.map((table) => (
              <option key={table.id} value={table.id}>
                {tableOptionLabel(table)}
              </option>
            ))}
          </optgroup>
        ))}
      </select>
      {tables.isError && !tables.data ? (
        <p className="text-xs text-muted-foreground">
          {tables.error instanceof Error && tables.error.message ? tables.error.message : 'Failed to load tables'}
        </p>
      ) : null}
    </div>
  );
}
