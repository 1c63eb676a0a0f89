/**
 * Readers shared by everything on the counter that takes a stored record apart
 * (sales, their pricing, their linked return, draft bills). Stored records may
 * be older, partial or damaged, so each reader answers "nothing" rather than
 * guessing.
 */

import { readTrimmed } from '@/counter/settings/settingsValues';

/** A plain object (no array, no null): the same test the settings readers make. */
export { isSettingsRecord as isRecord } from '@/counter/settings/settingsValues';

/** A text with something in it, trimmed; null for blanks and anything not a text. */
export function presentText(value: unknown): string | null {
  return readTrimmed(value) ?? null;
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
