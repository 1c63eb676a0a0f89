import { paiseToRupeeText, toWholePaise } from '@/foundation/money';

export const TABLE_STATUSES = ['FREE', 'OCCUPIED', 'RESERVED', 'BILLED'] as const;
export type TableStatus = (typeof TABLE_STATUSES)[number];

export const TICKET_STATUSES = ['NEW', 'PREPARING', 'READY', 'SERVED'] as const;
export type TicketStatus = (typeof TICKET_STATUSES)[number];

export const MAIN_FLOOR = 'Main floor';
export const DIRECT_CHANNEL = 'DIRECT';
/** What a ticket or a bill without a table is. */
export const TAKEAWAY = 'Takeaway';

export interface RestaurantTable {
  id: string;
  name: string;
  /** Null puts the table on the main floor. */
  area: string | null;
  seats: number;
  status: TableStatus;
  sortOrder: number;
}

export interface KitchenTicketLine {
  quantity: number;
  name: string;
  notes: string | null;
}

export interface KitchenTicket {
  id: string;
  status: TicketStatus;
  /** Null for a takeaway. */
  tableName: string | null;
  roundNumber: number;
  channel: string;
  createdAt: string;
  itemsJson: KitchenTicketLine[];
}

export interface AreaSalesRow {
  area: string;
  orderCount: number;
  saleCount: number;
  netSalesPaise: bigint;
}

const NEXT_TABLE: Readonly<Record<TableStatus, TableStatus>> = {
  FREE: 'OCCUPIED',
  OCCUPIED: 'BILLED',
  BILLED: 'FREE',
  RESERVED: 'FREE',
};

/** Where one tap on a table takes it. */
export function nextTableStatus(status: TableStatus): TableStatus {
  return NEXT_TABLE[status];
}

/** The ticket's next step; a served ticket has none. */
export function nextTicketStatus(status: TicketStatus): TicketStatus | null {
  const at = TICKET_STATUSES.indexOf(status);
  return at < 0 ? null : (TICKET_STATUSES[at + 1] ?? null);
}

/** Areas in the order they first occur; inside one, by sort order, then by name. */
export function groupTablesByArea(tables: readonly RestaurantTable[]): { area: string; tables: RestaurantTable[] }[] {
  const groups = new Map<string, RestaurantTable[]>();
  for (const table of tables) {
    const area = table.area?.trim() || MAIN_FLOOR;
    const list = groups.get(area);
    if (list) list.push(table);
    else groups.set(area, [table]);
  }
  return [...groups].map(([area, list]) => ({
    area,
    tables: [...list].sort((a, b) => a.sortOrder - b.sortOrder || a.name.localeCompare(b.name, 'en-IN', { numeric: true })),
  }));
}

function csvField(text: string): string {
  return `"${text.replace(/"/g, '""')}"`;
}

export const AREA_REPORT_FILE_NAME = 'restaurant-area-report.csv';

/**
 * The area report as a spreadsheet file's text. Each area is quoted the way spreadsheets read
 * quotes (a quote inside doubled), so a name with a comma or a quote stays one field.
 */
export function areaReportCsv(rows: readonly AreaSalesRow[]): string {
  const lines = ['Area,Orders,Sales,Net (INR)'];
  for (const row of rows) {
    lines.push([csvField(row.area), String(row.orderCount), String(row.saleCount), paiseToRupeeText(row.netSalesPaise)].join(','));
  }
  return lines.join('\n');
}

// ---- Reading the cloud's answers ----------------------------------------------------------

type Raw = Record<string, unknown>;

function obj(value: unknown): Raw | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Raw) : null;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

function count(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : NaN;
  return Number.isFinite(n) ? n : 0;
}

/** A list answered bare or wrapped in an object under `key`. */
export function listOf(answer: unknown, key: string): unknown[] {
  if (Array.isArray(answer)) return answer;
  const wrapped = obj(answer)?.[key];
  return Array.isArray(wrapped) ? wrapped : [];
}

export function readTables(answer: unknown): RestaurantTable[] {
  return listOf(answer, 'tables').flatMap((item) => {
    const t = obj(item);
    if (!t || text(t.id) === '') return [];
    const status = TABLE_STATUSES.find((s) => s === t.status) ?? 'FREE';
    const area = typeof t.area === 'string' && t.area.trim() !== '' ? t.area : null;
    return [{ id: text(t.id), name: text(t.name), area, seats: count(t.seats), status, sortOrder: count(t.sortOrder) }];
  });
}

export function readTickets(answer: unknown): KitchenTicket[] {
  return listOf(answer, 'tickets').flatMap((item) => {
    const t = obj(item);
    if (!t || text(t.id) === '') return [];
    const status = TICKET_STATUSES.find((s) => s === t.status) ?? 'NEW';
    const rawItems = typeof t.itemsJson === 'string' ? safeParse(t.itemsJson) : t.itemsJson;
    const itemsJson = (Array.isArray(rawItems) ? rawItems : []).flatMap((line) => {
      const l = obj(line);
      if (!l) return [];
      const notes = typeof l.notes === 'string' && l.notes.trim() !== '' ? l.notes : null;
      return [{ quantity: count(l.quantity ?? l.qty), name: text(l.name), notes }];
    });
    return [{
      id: text(t.id),
      status,
      tableName: typeof t.tableName === 'string' && t.tableName !== '' ? t.tableName : null,
      roundNumber: count(t.roundNumber),
      channel: text(t.channel) || DIRECT_CHANNEL,
      createdAt: text(t.createdAt),
      itemsJson,
    }];
  });
}

function safeParse(value: string): unknown {
  try {
    return JSON.parse(value) as unknown;
  } catch {
    return null;
  }
}

export function readAreaRows(answer: unknown): AreaSalesRow[] {
  return listOf(answer, 'rows').flatMap((item) => {
    const r = obj(item);
    if (!r) return [];
    return [{
      area: text(r.area) || MAIN_FLOOR,
      orderCount: count(r.orderCount),
      saleCount: count(r.saleCount),
      netSalesPaise: toWholePaise(r.netSalesPaise as string | number | null | undefined),
    }];
  });
}
