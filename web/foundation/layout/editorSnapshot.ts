function sortedCopy(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(sortedCopy);
  if (value !== null && typeof value === 'object' && !(value instanceof Date)) {
    return Object.fromEntries(
      Object.keys(value as Record<string, unknown>)
        .sort()
        .map((key) => [key, sortedCopy((value as Record<string, unknown>)[key])]),
    );
  }
  return value;
}

/**
 * A form's value as JSON text for dirty checks: the same value gives the same text whatever
 * order its members were set in.
 */
export function editorSnapshot(value: unknown): string {
  return JSON.stringify(sortedCopy(value ?? null)) ?? 'null';
}

/** The operator console's name for the same snapshot. */
export const opsEditorSnapshot = editorSnapshot;
