import { paiseFromWire } from '@/foundation/money';

/**
 * Field readers for catalogue records. Rows come from the cloud, from the device's store
 * and from older devices; a field of the wrong type reads as its empty value instead of
 * breaking the list.
 */

export type Row = Record<string, unknown>;

export function asRow(value: unknown): Row | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Row) : null;
}

export function field(row: Row, key: string): unknown {
  return Object.hasOwn(row, key) ? row[key] : undefined;
}

/** A non-blank text, trimmed; null otherwise. */
export function textOrNull(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim();
  return trimmed === '' ? null : trimmed;
}

export function textOr(value: unknown, fallback: string): string {
  return textOrNull(value) ?? fallback;
}

/** A finite number, also from a decimal text; null otherwise. */
export function numberOrNull(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && /^\s*-?\d+(?:\.\d+)?\s*$/.test(value)) return Number(value);
  return null;
}

/** A whole number (a fraction is dropped toward zero); `fallback` when unreadable. */
export function integerOr(value: unknown, fallback: number): number {
  const n = numberOrNull(value);
  return n === null ? fallback : Math.trunc(n);
}

export function integerOrNull(value: unknown): number | null {
  const n = numberOrNull(value);
  return n === null ? null : Math.trunc(n);
}

export function booleanOr(value: unknown, fallback: boolean): boolean {
  return typeof value === 'boolean' ? value : fallback;
}

/** Whole paise sent as text (or as a whole number); null when absent or unreadable. */
export function paiseOrNull(value: unknown): bigint | null {
  if (value === null || value === undefined || value === '') return null;
  try {
    return paiseFromWire(value);
  } catch {
    return null;
  }
}

export function paiseToStored(paise: bigint | null): string | null {
  return paise === null ? null : paise.toString();
}

/** A list of non-blank texts. */
export function textList(value: unknown): string[] {
  return Array.isArray(value) ? value.map(textOrNull).filter((t): t is string => t !== null) : [];
}

/** A map of texts; numbers are read as their text, anything else is dropped. */
export function textMap(value: unknown): Record<string, string> {
  const row = asRow(value);
  if (!row) return {};
  const map: Record<string, string> = {};
  for (const [key, v] of Object.entries(row)) {
    if (typeof v === 'string') map[key] = v;
    else if (typeof v === 'number' && Number.isFinite(v)) map[key] = String(v);
  }
  return map;
}

/** An object member kept as it is; null when it is not an object. */
export function objectOrNull(value: unknown): Row | null {
  return asRow(value);
}
