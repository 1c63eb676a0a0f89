/**
 * Version texts of the application as the version manifest and the shell write them: an optional
 * "v" or "V", then three dot-separated whole numbers; whatever follows them does not count, so
 * "v1.2.0-beta" is the same version as "1.2.0". This is deliberately not semantic versioning.
 */

export type AppVersionParts = readonly [number, number, number];

const VERSION_PATTERN = /^[vV]?(\d+)\.(\d+)\.(\d+)/;

/** The three numbers of a version text, or null when the text is not of that form. */
export function parseAppVersion(text: string): AppVersionParts | null {
  const match = VERSION_PATTERN.exec(text);
  if (!match) return null;
  const parts = [Number(match[1]), Number(match[2]), Number(match[3])] as const;
  return parts.every(Number.isSafeInteger) ? parts : null;
}

/**
 * Negative, zero or positive as `a` is older than, the same as or newer than `b`. When either
 * text is not a version, equal texts are equal and others compare as plain texts.
 */
export function compareAppVersions(a: string, b: string): number {
  const left = parseAppVersion(a);
  const right = parseAppVersion(b);
  if (left && right) {
    for (let i = 0; i < 3; i += 1) {
      const difference = left[i]! - right[i]!;
      if (difference !== 0) return difference < 0 ? -1 : 1;
    }
    return 0;
  }
  if (a === b) return 0;
  return a < b ? -1 : 1;
}
