import { isRecord } from '../db/isRecord';
import type { OutboxRow } from './outboxRow';

type Lines = unknown;

const idOf = (value: unknown): string | null => {
  if (!isRecord(value)) return null;
  const id = value.inventoryItemId;
  return typeof id === 'string' && id.trim() !== '' ? id : null;
};

const idsOfLines = (lines: Lines): string[] =>
  Array.isArray(lines) ? lines.map(idOf).filter((id): id is string => id !== null) : [];

/** The stock rows a queued change moves: what must be refreshed when the cloud refuses it. */
export function stockIdentifiersOf(row: Pick<OutboxRow, 'kind' | 'payload'>): string[] {
  const payload = isRecord(row.payload) ? row.payload : {};
  let ids: string[];
  switch (row.kind) {
    case 'sale.create':
      ids = idsOfLines(payload.items);
      break;
    case 'return.create':
      ids = [...idsOfLines(payload.lines), ...idsOfLines(payload.exchangeItems)];
      break;
    default: {
      const id = idOf(payload);
      ids = id === null ? [] : [id];
    }
  }
  return [...new Set(ids)];
}

/** A line's quantity as sent by the counter (`qty`), or under its longer name. */
export function lineQuantity(line: Record<string, unknown>, field: 'qty' | 'returnQty' = 'qty'): number {
  const raw = field === 'qty' ? (line.qty ?? line.quantity) : line.returnQty;
  const value = typeof raw === 'number' ? raw : typeof raw === 'string' ? Number(raw) : Number.NaN;
  return Number.isFinite(value) ? value : 0;
}

/** Each stock row's quantity moved by the lines, counting only positive quantities. */
export function addLineMovements(totals: Map<string, number>, lines: unknown, field: 'qty' | 'returnQty' = 'qty'): void {
  if (!Array.isArray(lines)) return;
  for (const line of lines) {
    const id = idOf(line);
    if (id === null || !isRecord(line)) continue;
    const quantity = lineQuantity(line, field);
    if (quantity > 0) totals.set(id, (totals.get(id) ?? 0) + Math.abs(quantity));
  }
}
