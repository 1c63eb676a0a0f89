/** The rows of the batch label dialog: what each asks for, scans adding to them, and when they can print. */
import type { InventoryItem } from '../records/inventoryItem';
import { clampLabelCopies, LABEL_COPIES_MAX } from './labelContent';

export interface BatchLabelRow {
  key: string;
  productId: string | null;
  /** The product's name when it was chosen outside the picker (a scan, a search, a purchase line). */
  productName: string | null;
  variant: InventoryItem | null;
  /** Null while the box is empty. */
  copies: number | null;
}

export const BATCH_LABEL_TEXTS = {
  title: 'Print barcodes',
  description:
    'Pick a product, then choose the variant and label count. Labels print two per row on a continuous sticker roll, centered on each sticker.',
  small: 'Small label',
  full: 'Full label',
  addItem: 'Add item',
  quickAdd: 'Quick add to print list',
  scan: 'Scan barcode',
  scanPlaceholder: 'Scan or type barcode',
  search: 'Or search product',
  notFound: 'No product for this barcode',
  loadingInitial: 'Loading selected items…',
  noBarcode: 'No barcode',
  empty: 'Add rows above',
  print: 'Print',
  sent: 'Labels sent to printer',
  failed: 'Print failed',
  saveDefault: 'Save as shop default',
  savedDefault: 'Label defaults saved',
  savedDefaultText: 'These field choices will apply for your whole shop.',
  saveDefaultFailed: 'Could not save defaults',
} as const;

let nextKey = 0;
export function emptyBatchRow(): BatchLabelRow {
  nextKey += 1;
  return { key: `row-${nextKey}`, productId: null, productName: null, variant: null, copies: 1 };
}

export function productIdOf(item: InventoryItem): string | null {
  return item.productId ?? item.product?.id ?? null;
}

export function rowForVariant(variant: InventoryItem, copies: number): BatchLabelRow {
  return { ...emptyBatchRow(), productId: productIdOf(variant), productName: variant.product?.name ?? variant.name, variant, copies: clampLabelCopies(copies) };
}

const isEmptyRow = (row: BatchLabelRow) => row.productId === null && row.variant === null;

/**
 * A found variant already listed gets one more copy (at most 500); otherwise it takes the first
 * empty row, or a new row, with one copy.
 */
export function addVariantToRows(rows: readonly BatchLabelRow[], variant: InventoryItem): BatchLabelRow[] {
  const listed = rows.findIndex((row) => row.variant?.id === variant.id);
  if (listed >= 0) {
    return rows.map((row, i) => (i === listed ? { ...row, copies: Math.min(LABEL_COPIES_MAX, (row.copies ?? 0) + 1) } : row));
  }
  const fresh = rowForVariant(variant, 1);
  const empty = rows.findIndex(isEmptyRow);
  if (empty >= 0) return rows.map((row, i) => (i === empty ? { ...fresh, key: row.key } : row));
  return [...rows, fresh];
}

/** What the copies box holds: nothing while empty, else a whole number within 1..500. */
export function copiesFromInput(text: string): number | null {
  return text.trim() === '' ? null : clampLabelCopies(text);
}

/** Rows that will print: a variant chosen and copies given. */
export function printableRows(rows: readonly BatchLabelRow[]): (BatchLabelRow & { variant: InventoryItem; copies: number })[] {
  return rows.filter((row): row is BatchLabelRow & { variant: InventoryItem; copies: number } => row.variant !== null && row.copies !== null);
}

const hasBarcode = (item: InventoryItem) => (item.barcode ?? '').trim() !== '';

/** Print is open with at least one chosen variant, every chosen one with copies and a barcode, and no product left without a variant. */
export function canPrintBatch(rows: readonly BatchLabelRow[], busy: boolean): boolean {
  if (busy) return false;
  const chosen = rows.filter((row) => row.variant !== null);
  if (chosen.length === 0) return false;
  if (rows.some((row) => row.productId !== null && row.variant === null)) return false;
  return chosen.every((row) => row.copies !== null && hasBarcode(row.variant as InventoryItem));
}

/** "<n> label(s) across <k> item(s)", or the prompt while nothing is chosen. */
export function batchSummaryText(rows: readonly BatchLabelRow[]): string {
  const ready = printableRows(rows);
  if (ready.length === 0) return BATCH_LABEL_TEXTS.empty;
  const n = ready.reduce((sum, row) => sum + row.copies, 0);
  return `${n} label(s) across ${ready.length} item(s)`;
}

/** The toast under "Labels sent to printer". */
export function batchSentText(labels: number, items: number): string {
  return `${labels} labels across ${items} items.`;
}

/** The purchase voucher's lines as rows to load: each linked line once, its quantity rounded, at least 1. */
export function initialRowsFromLines(lines: readonly { inventoryItemId?: string | null; quantity?: unknown }[]): { inventoryItemId: string; copies: number }[] {
  return lines.flatMap((line) =>
    line.inventoryItemId ? [{ inventoryItemId: line.inventoryItemId, copies: clampLabelCopies(Number(line.quantity)) }] : [],
  );
}
