/**
 * Readers shared by everything on the counter that takes a stored record apart
 * (sales, their pricing, their linked return, draft bills). Stored records may
 * be older, partial or damaged, so each reader answers "nothing" rather than
 * guessing.
 */

/** A plain object (no array, no null). */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A text with something in it, trimmed; null for blanks and anything not a text. */
export function presentText(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : null;
}

/**
 * A stored field that holds either a value or its JSON text: the text is
 * parsed (undefined when it does not parse), any other value is returned as is.
 */
export function parseStoredJson(value: unknown): unknown {
  if (typeof value !== 'string') return value;
  try {
    return JSON.parse(value) as unknown;
  } catch {
    return undefined;
  }
}
