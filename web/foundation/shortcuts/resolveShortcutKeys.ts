/**
 * The keys in force for each shortcut (the user's own, else the table's) and the checks built
 * on them: matching a key press, the first keys of sequences, and conflicts between shortcuts.
 */
import { getShortcutDefinition, shortcutsForContext, type ShortcutDefinition } from './keyboardShortcuts';
import { eventMatchesKeys, isSequenceKeys, sameKeyName, sameKeys, type KeyPress } from './keyNames';

/** Shortcut id to the user's keys for it. */
export type CustomShortcutKeys = Readonly<Record<string, readonly string[]>>;

export interface ResolvedShortcutKeys {
  keys: readonly string[];
  macKeys?: readonly string[];
  isCustom: boolean;
}

export function resolveShortcutKeys(
  definition: ShortcutDefinition,
  customKeys: CustomShortcutKeys | null | undefined,
): ResolvedShortcutKeys {
  const custom = customKeys?.[definition.id];
  if (custom && custom.length > 0) return { keys: custom, isCustom: true };
  return { keys: definition.keys, ...(definition.macKeys ? { macKeys: definition.macKeys } : {}), isCustom: false };
}

/** The effective keys of a shortcut id; an unknown id has none. */
export function resolveShortcutKeysById(id: string, customKeys: CustomShortcutKeys | null | undefined): ResolvedShortcutKeys {
  const definition = getShortcutDefinition(id);
  if (!definition) return { keys: [], isCustom: false };
  return resolveShortcutKeys(definition, customKeys);
}

export function eventMatchesShortcutId(
  event: KeyPress,
  id: string,
  customKeys: CustomShortcutKeys | null | undefined,
): boolean {
  return eventMatchesKeys(event, resolveShortcutKeysById(id, customKeys).keys);
}

/** The distinct first keys of the sequences among `definitions`, as the user has them. */
export function sequencePrefixKeys(
  definitions: readonly ShortcutDefinition[],
  customKeys: CustomShortcutKeys | null | undefined,
): string[] {
  const prefixes: string[] = [];
  for (const definition of definitions) {
    const { keys } = resolveShortcutKeys(definition, customKeys);
    const first = keys[0];
    if (isSequenceKeys(keys) && first !== undefined && !prefixes.some((p) => sameKeyName(p, first))) prefixes.push(first);
  }
  return prefixes;
}

function isSingleKey(keys: readonly string[]): boolean {
  return keys.length === 1;
}

/**
 * The shortcut that would clash with giving `id` the keys `keys`: the first other shortcut of
 * the context with the same keys, a sequence starting with the new single key, or a single key
 * that the new sequence starts with. Null when there is none.
 */
export function findShortcutConflict(
  id: string,
  keys: readonly string[],
  customKeys: CustomShortcutKeys | null | undefined,
  isShop: boolean,
): ShortcutDefinition | null {
  if (keys.length === 0) return null;
  const newIsSequence = isSequenceKeys(keys);
  for (const other of shortcutsForContext(isShop)) {
    if (other.id === id) continue;
    const otherKeys = resolveShortcutKeys(other, customKeys).keys;
    if (sameKeys(otherKeys, keys)) return other;
    if (isSingleKey(keys) && isSequenceKeys(otherKeys) && sameKeyName(otherKeys[0] ?? '', keys[0] ?? '')) return other;
    if (newIsSequence && isSingleKey(otherKeys) && sameKeyName(otherKeys[0] ?? '', keys[0] ?? '')) return other;
  }
  return null;
}
