/** The kinds of change a device queues; each is one cloud write the server applies once. */
export const OUTBOX_KINDS = [
  'sale.create',
  'return.create',
  'stock.adjust',
  'customer.upsert',
  'expense.create',
  'purchase.create',
  'udhaar.payment',
  'attendance.check_in',
  'attendance.check_out',
] as const;
export type OutboxKind = (typeof OUTBOX_KINDS)[number];

/** Rows of one push request at most: a long offline period drains one batch per run. */
export const PUSH_BATCH_SIZE = 50;
