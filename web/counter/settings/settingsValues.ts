/**
 * Settings arrive from the cloud, from older devices and from forms, with any shape at all.
 * These readers take one stored value and answer it only when it has the expected type,
 * so that a wrong value is simply absent and the caller's default applies.
 */

export type SettingsRecord = Record<string, unknown>;

/** A plain object (not null, not a list). */
export function isSettingsRecord(value: unknown): value is SettingsRecord {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** The object, or an empty one for anything else. */
export function asSettingsRecord(value: unknown): SettingsRecord {
  return isSettingsRecord(value) ? value : {};
}

/** A member of a stored object, ignoring whatever an object inherits. */
export function ownValue(record: SettingsRecord, key: string): unknown {
  return Object.hasOwn(record, key) ? record[key] : undefined;
}

export function readString(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

/** A text with blanks removed around it; empty counts as absent. */
export function readTrimmed(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  const trimmed = value.trim();
  return trimmed === '' ? undefined : trimmed;
}

export function readBoolean(value: unknown): boolean | undefined {
  return typeof value === 'boolean' ? value : undefined;
}

/** A finite number; texts, NaN and infinities are absent. */
export function readFiniteNumber(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

export function readNonNegativeNumber(value: unknown): number | undefined {
  const n = readFiniteNumber(value);
  return n !== undefined && n >= 0 ? n : undefined;
}

/** One of the allowed words, exactly as written. */
export function readChoice<T extends string>(value: unknown, choices: readonly T[]): T | undefined {
  return typeof value === 'string' && (choices as readonly string[]).includes(value) ? (value as T) : undefined;
}

/** A whole number in [min, max] after rounding half up; anything else is absent. */
export function readRoundedInRange(value: unknown, min: number, max: number): number | undefined {
  const n = readFiniteNumber(value);
  if (n === undefined) return undefined;
  const rounded = Math.round(n);
  return rounded >= min && rounded <= max ? rounded : undefined;
}

/** Letters and digits only, upper-cased, cut to `length` characters (store, branch and cashier codes). */
export function cleanCode(value: string, length: number): string {
  return value.trim().toUpperCase().replace(/[^A-Z0-9]/g, '').slice(0, length);
}

/** Copies the defined members of `fields` into `target`; absent values leave no key behind. */
export function assignDefined<T extends object>(target: T, fields: Partial<T>): T {
  for (const [key, value] of Object.entries(fields)) {
    if (value !== undefined) (target as Record<string, unknown>)[key] = value;
  }
  return target;
}
