import { isRecord, parseStoredJson, presentText } from '@/counter/storedFields';

export interface KitchenTicketLine {
  name: string;
  qty: number;
  size: string | null;
  variantLabel: string | null;
  unit: string | null;
}

export interface KitchenTicket {
  ticketNo: string;
  billNumber: string | null;
  customerName: string | null;
  createdAt: string | null;
  lines: KitchenTicketLine[];
}

export const KITCHEN_TICKET_CLOSE_MS = 30_000;
export const KITCHEN_TICKET_TEXTS = {
  popupBlocked: 'Allow pop-ups to print the kitchen ticket',
  printing: 'Printing kitchen ticket…',
} as const;

function quantity(value: unknown): number {
  const number = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof number === 'number' && Number.isFinite(number) ? number : 0;
}

/** The kitchen ticket of a save answer; lines without a name or a quantity above 0 are dropped. */
export function parseKitchenTicket(value: unknown): KitchenTicket | null {
  const source = parseStoredJson(value);
  if (!isRecord(source)) return null;
  const ticketNo = presentText(typeof source.ticketNo === 'number' ? String(source.ticketNo) : source.ticketNo);
  if (!ticketNo) return null;
  const lines = (Array.isArray(source.lines) ? source.lines : []).filter(isRecord).flatMap((line): KitchenTicketLine[] => {
    const name = presentText(line.name);
    const qty = quantity(line.qty);
    if (!name || qty <= 0) return [];
    return [{ name, qty, size: presentText(line.size), variantLabel: presentText(line.variantLabel), unit: presentText(line.unit) }];
  });
  return {
    ticketNo,
    billNumber: presentText(source.billNumber),
    customerName: presentText(source.customerName),
    createdAt: presentText(source.createdAt),
    lines,
  };
}

function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

function ticketTime(createdAt: string | null): string {
  const at = createdAt ? new Date(createdAt) : new Date();
  const when = Number.isNaN(at.getTime()) ? new Date() : at;
  return when.toLocaleString('en-IN', { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });
}

/** The ticket's text rows, top to bottom. */
export function kitchenTicketRows(ticket: KitchenTicket): { left: string; right?: string }[] {
  const rows: { left: string; right?: string }[] = [
    { left: 'Kitchen Order' },
    { left: `KOT #${ticket.ticketNo}${ticket.billNumber ? ` · Bill ${ticket.billNumber}` : ''}` },
  ];
  if (ticket.customerName) rows.push({ left: ticket.customerName });
  rows.push({ left: ticketTime(ticket.createdAt) });
  for (const line of ticket.lines) {
    const detail = line.variantLabel ?? line.size;
    rows.push({ left: detail ? `${line.name} · ${detail}` : line.name, right: `×${line.qty}` });
  }
  rows.push({ left: '--- End of KOT ---' });
  return rows;
}

export function kitchenTicketHtml(ticket: KitchenTicket): string {
  const body = kitchenTicketRows(ticket)
    .map((row) =>
      row.right === undefined
        ? `<div>${escapeHtml(row.left)}</div>`
        : `<div class="row"><span>${escapeHtml(row.left)}</span><span>${escapeHtml(row.right)}</span></div>`,
    )
    .join('');
  return (
    `<!doctype html><html><head><meta charset="utf-8"><title>KOT ${escapeHtml(ticket.ticketNo)}</title>` +
    '<style>body{font-family:monospace;font-size:13px;margin:8px}.row{display:flex;justify-content:space-between;gap:8px}</style>' +
    `</head><body>${body}</body></html>`
  );
}

export interface KitchenTicketWindowHost {
  open: (url: string, target: string, features: string) => Window | null;
  setTimeout: (fn: () => void, ms: number) => unknown;
}

/**
 * Prints the ticket in a small pop-up and closes it after printing or after 30 s, whichever
 * comes first. Answers the text to show when the pop-up was blocked, else null.
 */
export function printKitchenTicket(ticket: KitchenTicket, host: KitchenTicketWindowHost = window): string | null {
  const popup = host.open('', `kot-${ticket.ticketNo}`, 'width=320,height=640');
  if (!popup) return KITCHEN_TICKET_TEXTS.popupBlocked;
  popup.document.open();
  popup.document.write(kitchenTicketHtml(ticket));
  popup.document.close();
  let closed = false;
  const close = () => {
    if (closed) return;
    closed = true;
    popup.close();
  };
  popup.onafterprint = close;
  host.setTimeout(close, KITCHEN_TICKET_CLOSE_MS);
  popup.focus();
  popup.print();
  return null;
}
