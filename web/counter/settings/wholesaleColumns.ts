/** The line columns of a wholesale GST invoice: where each column's value comes from. */

export const WHOLESALE_COLUMN_SOURCES = [
  'description',
  'partNumber',
  'accession',
  'hsn',
  'qty',
  'unit',
  'mrp',
  'rate',
  'amount',
  'manual',
] as const;
export type WholesaleColumnSource = (typeof WHOLESALE_COLUMN_SOURCES)[number];

const DEFAULT_LABELS: Record<WholesaleColumnSource, string> = {
  description: 'Description of Goods',
  partNumber: 'Part No.',
  accession: 'SM / Accession code',
  hsn: 'HSN/SAC',
  qty: 'Qty.',
  unit: 'Unit',
  mrp: 'MRP',
  rate: 'Price',
  amount: 'Amount(₹)',
  manual: 'Custom',
};

const SOURCE_HINTS: Record<WholesaleColumnSource, string> = {
  description: 'Item name on the bill',
  partNumber: 'Part no. from product / SKU',
  accession: 'SM or accession code from wholesale profile',
  hsn: 'HSN/SAC on each line',
  qty: 'Quantity sold',
  unit: 'Nos, Pcs, Box, etc.',
  mrp: 'MRP when set on the line',
  rate: 'Unit price before line total',
  amount: 'Line total (₹)',
  manual: 'Header only for now — line values coming later',
};

const FIXED_SOURCES: readonly string[] = ['description', 'hsn', 'qty', 'unit', 'rate', 'amount'];

export function isWholesaleColumnSource(value: unknown): value is WholesaleColumnSource {
  return typeof value === 'string' && (WHOLESALE_COLUMN_SOURCES as readonly string[]).includes(value);
}

export function defaultLabelForWholesaleColumnSource(source: unknown): string {
  return isWholesaleColumnSource(source) ? DEFAULT_LABELS[source] : 'Column';
}

/** Columns every wholesale invoice keeps; the editor does not let them be removed. */
export function isFixedWholesaleColumnSource(source: unknown): boolean {
  return typeof source === 'string' && FIXED_SOURCES.includes(source);
}

export function wholesaleColumnSourceHint(source: unknown): string | undefined {
  return isWholesaleColumnSource(source) ? SOURCE_HINTS[source] : undefined;
}
