'use client';

import { useState } from 'react';
import { ChefHat } from 'lucide-react';
import { cn } from '@/foundation/ui';
import { BundledShellLinkButton, EmptyState, PageContainer, PageHeader, useToast } from '../projects/projectKit';
import { FloorGate } from './FloorGate';
import { groupTablesByArea, nextTableStatus, type RestaurantTable, type TableStatus } from './restaurantRecords';
import { setTableStatus, useTables } from './useFloor';

const TILE_COLOURS: Readonly<Record<TableStatus, string>> = {
  FREE: 'border-emerald-300 bg-emerald-50 text-emerald-950 dark:bg-emerald-950/40 dark:text-emerald-100',
  OCCUPIED: 'border-amber-300 bg-amber-50 text-amber-950 dark:bg-amber-950/40 dark:text-amber-100',
  RESERVED: 'border-sky-300 bg-sky-50 text-sky-950 dark:bg-sky-950/40 dark:text-sky-100',
  BILLED: 'border-violet-300 bg-violet-50 text-violet-950 dark:bg-violet-950/40 dark:text-violet-100',
};

const TILE_HINTS: Partial<Record<TableStatus, string>> = { FREE: 'Tap to seat guests', OCCUPIED: 'Tap to mark billed' };

function TableTile({ table }: { table: RestaurantTable }) {
  const { toast } = useToast();
  const [sending, setSending] = useState(false);
  async function tap() {
    if (sending) return;
    setSending(true);
    try {
      await setTableStatus(table, nextTableStatus(table.status));
    } catch (error) {
      toast({ title: error instanceof Error ? error.message : 'Could not update the table', variant: 'destructive' });
    } finally {
      setSending(false);
    }
  }
  const hint = TILE_HINTS[table.status];
  return (
    <button
      type="button"
      data-testid="table-tile"
      data-status={table.status}
      disabled={sending}
      onClick={() => void tap()}
      className={cn('flex min-h-28 flex-col items-start rounded-lg border-2 p-3 text-left transition hover:shadow disabled:opacity-60', TILE_COLOURS[table.status])}
    >
      <span className="flex w-full items-center justify-between gap-2">
        <span className="text-lg font-semibold">{table.name}</span>
        <span className="rounded-full border border-current px-2 py-0.5 text-xs font-medium">{table.status}</span>
      </span>
      <span className="mt-1 text-sm">{table.seats} seats</span>
      {hint ? <span className="mt-auto pt-2 text-xs opacity-80">{hint}</span> : null}
    </button>
  );
}

function Floor() {
  const tables = useTables();
  const groups = groupTablesByArea(tables.data ?? []);
  return (
    <PageContainer width="wide">
      <PageHeader
        title="Restaurant floor"
        description="Table status and running tabs"
        actions={<BundledShellLinkButton href="/restaurant/kitchen" variant="outline"><ChefHat className="mr-1 h-4 w-4" />Kitchen display</BundledShellLinkButton>}
      />
      {tables.isLoading ? <p className="text-sm text-muted-foreground">Loading floor plan...</p> : null}
      {tables.isError ? <p className="text-sm text-destructive">{tables.error instanceof Error && tables.error.message ? tables.error.message : 'Failed to load tables'}</p> : null}
      {tables.data && groups.length === 0 ? <EmptyState title="No tables configured" description="Add tables via the API or organization setup." /> : null}
      <div className="space-y-6">
        {groups.map((group) => (
          <section key={group.area} aria-label={group.area}>
            <h2 className="mb-2 text-sm font-semibold uppercase tracking-wide text-muted-foreground">{group.area}</h2>
            <div className="grid grid-cols-2 gap-3 sm:grid-cols-3 lg:grid-cols-5">
              {group.tables.map((t) => <TableTile key={t.id} table={t} />)}
            </div>
          </section>
        ))}
      </div>
    </PageContainer>
  );
}

export function RestaurantFloorPage() {
  return (
    <FloorGate moduleKey="restaurant_tables" off="Turn on Tables in Manage Organization → Features.">
      <Floor />
    </FloorGate>
  );
}
