/** One row of an item's activity as the history answer carries it. */
export interface ItemHistoryEvent {
  id: string;
  kind: string;
  occurredAt: string;
  actorUser: { name?: string | null; email?: string | null } | null;
  qtyBefore: number | null;
  qtyAfter: number | null;
  qtyDelta: number | null;
  notes: string | null;
}

export interface ItemHistory {
  item: {
    id: string;
    name: string | null;
    createdAt: string | null;
    openingStockQty: number | null;
    openingStockDate: string | null;
    discountKind: string | null;
    discountValue: number | null;
    gstRatePercent: number | null;
  };
  events: ItemHistoryEvent[];
}

const EVENT_TITLES: Readonly<Record<string, string>> = {
  CREATED: 'Created',
  STOCK_RECEIVED: 'Stock added',
  STOCK_ADJUSTED: 'Stock adjusted',
  FIELDS_UPDATED: 'Details updated',
};

export const IMPORTED_NOTE = 'Imported from existing stock record';
export const IMPORTED_NOTE_TEXT = 'Activity log was added after this SKU existed — opening values shown above.';

export function historyEventTitle(kind: string): string {
  return EVENT_TITLES[kind] ?? kind.replace(/_/g, ' ');
}

export function historyActorText(e: Pick<ItemHistoryEvent, 'kind' | 'actorUser'>): string {
  const name = e.actorUser?.name?.trim() || e.actorUser?.email?.trim();
  return `By ${name || (e.kind === 'CREATED' ? 'Not recorded' : 'System')}`;
}

/** "Stock: 5 → 8 (+3)"; null when the stock did not move. */
export function historyStockLine(e: Pick<ItemHistoryEvent, 'qtyBefore' | 'qtyAfter' | 'qtyDelta'>): string | null {
  const delta = e.qtyDelta ?? (e.qtyBefore !== null && e.qtyAfter !== null ? e.qtyAfter - e.qtyBefore : null);
  if (delta === null || delta === 0) return null;
  return `Stock: ${e.qtyBefore ?? '—'} → ${e.qtyAfter ?? '—'} (${delta > 0 ? '+' : ''}${delta})`;
}

export function historyNoteText(notes: string | null): string | null {
  if (!notes) return null;
  return notes === IMPORTED_NOTE ? IMPORTED_NOTE_TEXT : notes;
}

export function historyTimeText(iso: string | null): string {
  const ms = iso ? Date.parse(iso) : NaN;
  if (!Number.isFinite(ms)) return '—';
  return new Date(ms).toLocaleString('en-IN', {
    day: '2-digit',
    month: 'short',
    year: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
  });
}

const num = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);
const str = (v: unknown): string | null => (typeof v === 'string' && v !== '' ? v : null);

export function readItemHistory(value: unknown): ItemHistory {
  const root = (value ?? {}) as { item?: Record<string, unknown>; events?: unknown };
  const item = root.item ?? {};
  const events = Array.isArray(root.events) ? root.events : [];
  return {
    item: {
      id: str(item.id) ?? '',
      name: str(item.name),
      createdAt: str(item.createdAt),
      openingStockQty: num(item.openingStockQty),
      openingStockDate: str(item.openingStockDate),
      discountKind: str(item.discountKind),
      discountValue: num(item.discountValue),
      gstRatePercent: num(item.gstRatePercent),
    },
    events: events.map((raw: Record<string, unknown>, i) => {
      const actor = raw.actorUser as { name?: unknown; email?: unknown } | null | undefined;
      return {
        id: str(raw.id) ?? String(i),
        kind: str(raw.kind) ?? '',
        occurredAt: str(raw.occurredAt) ?? '',
        actorUser: actor ? { name: str(actor.name), email: str(actor.email) } : null,
        qtyBefore: num(raw.qtyBefore),
        qtyAfter: num(raw.qtyAfter),
        qtyDelta: num(raw.qtyDelta),
        notes: str(raw.notes),
      };
    }),
  };
}
