import type { PaiseInput } from '@/foundation/money';

/**
 * What the display and search helpers read of a variant: an inventory row, a picker row or a
 * cart line all fit. Every field may be missing.
 */
export interface VariantView {
  productName?: string | null;
  name?: string | null;
  brand?: string | null;
  size?: string | null;
  color?: string | null;
  variantLabel?: string | null;
  variantAxis?: string | null;
  sku?: string | null;
  barcode?: string | null;
  unit?: string | null;
  description?: string | null;
  attributes?: Record<string, unknown> | null;
  sectorMeta?: Record<string, unknown> | null;
  sellPaise?: PaiseInput;
}

/** A text with blanks around it removed; null when blank or not a text. */
export function cleanText(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim();
  return trimmed === '' ? null : trimmed;
}

/** The axis a variant's size is read under; blank means "size". */
export function sizeAxisOf(v: Pick<VariantView, 'variantAxis'>): string {
  return cleanText(v.variantAxis)?.toLowerCase() ?? 'size';
}
