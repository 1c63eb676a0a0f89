/**
 * The web view's local and session storage for the session's own keys. A storage that is missing
 * or refuses (private mode, quota, a page rendered at build time) reads as empty and ignores
 * writes: the session then simply has no offline memory, which is safe.
 */

type Area = 'local' | 'session';

function area(which: Area): Storage | null {
  try {
    if (typeof window === 'undefined') return null;
    return which === 'local' ? window.localStorage : window.sessionStorage;
  } catch {
    return null;
  }
}

export function readText(which: Area, key: string): string | null {
  try {
    return area(which)?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeText(which: Area, key: string, value: string): void {
  try {
    area(which)?.setItem(key, value);
  } catch {
    // Nothing else to do: the value stays in this page's state only.
  }
}

export function removeKey(which: Area, key: string): void {
  try {
    area(which)?.removeItem(key);
  } catch {
    // A storage that cannot be read holds nothing to remove.
  }
}

/** The stored JSON object under the key, or null when absent, unparsable or not an object. */
export function readJsonObject(which: Area, key: string): Record<string, unknown> | null {
  const text = readText(which, key);
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

export function writeJson(which: Area, key: string, value: unknown): void {
  writeText(which, key, JSON.stringify(value));
}
