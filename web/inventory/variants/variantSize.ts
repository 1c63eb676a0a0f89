import { normalizeVariantAxis, variantAxisLabel } from '../sectors/variantAxis';

const STANDARD_SIZES = new Set(['XXS', 'XS', 'S', 'M', 'L', 'XL', 'XXL', 'XXXL', '2XL', '3XL', '4XL', '5XL']);
const NUMERIC_SIZE = /^\d{1,2}(?:\.\d)?$/;
const MEASURE_LIKE = /^@?\d[\d.A-Za-z]*$/;

/** A size everyone reads as a size: letter sizes and one- or two-digit numbers (one decimal allowed). */
export function isStandardSizeToken(text: unknown): boolean {
  if (typeof text !== 'string') return false;
  const trimmed = text.trim();
  return STANDARD_SIZES.has(trimmed.toUpperCase()) || NUMERIC_SIZE.test(trimmed);
}

/**
 * The size line of a variant: "Size 32" for sizes and measures under the size axis, the word
 * alone for a custom size ("dixy"), "Pack 1kg" under other axes; null for a blank size.
 */
export function formatVariantSizeLine(size: unknown, axis: unknown = 'size'): string | null {
  const value = typeof size === 'string' ? size.trim() : typeof size === 'number' ? String(size) : '';
  if (value === '') return null;
  const word = typeof axis === 'string' && axis.trim() !== '' ? normalizeVariantAxis(axis) : 'size';
  if (word !== 'size') return `${variantAxisLabel(word)} ${value}`;
  return isStandardSizeToken(value) || MEASURE_LIKE.test(value) ? `Size ${value}` : value;
}
