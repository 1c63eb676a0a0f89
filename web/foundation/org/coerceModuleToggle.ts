/**
 * Module switches reach us from the cloud, from older settings and from forms, as booleans,
 * numbers or texts. These read any of them as on or off.
 */

const ON_VALUES: readonly unknown[] = [true, 1, '1', 'true'];
const OFF_VALUES: readonly unknown[] = [false, 0, '0', 'false', null];

export function coerceModuleToggle(value: unknown, fallback = false): boolean {
  if (ON_VALUES.includes(value)) return true;
  if (OFF_VALUES.includes(value)) return false;
  if (value === undefined) return fallback;
  return Boolean(value);
}

export type ModuleToggleMap = Record<string, boolean>;

/** Every switch read as on or off; anything that is not an object holds no switches. */
export function normalizeModuleToggleMap(map: unknown, fallback = false): ModuleToggleMap {
  if (map === null || typeof map !== 'object' || Array.isArray(map)) return {};
  return Object.fromEntries(
    Object.entries(map as Record<string, unknown>).map(([key, value]) => [key, coerceModuleToggle(value, fallback)]),
  );
}
