/**
 * Key names: how a key press is named, how two names compare, and how a shortcut's keys read.
 */

/** The parts of a key press that naming reads (a DOM KeyboardEvent has them all). */
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const MODIFIER_EVENT_KEYS: ReadonlySet<string> = new Set(['Control', 'Meta', 'Alt', 'Shift', 'AltGraph', 'OS']);

/** Names that stand for a modifier, compared in their normalised form. */
const MODIFIER_NAMES: ReadonlySet<string> = new Set(['ctrl', 'alt', 'shift']);

function nameOfKey(key: string): string {
  if (key === ' ') return 'Space';
  if (key === 'Escape') return 'Esc';
  if (key.length === 1) return key.toUpperCase();
  return key;
}

function isLetterOrDigit(character: string): boolean {
  return /^[\p{L}\p{N}]$/u.test(character);
}

/**
 * The names of a key press, modifiers first: ["Ctrl", "K"], ["F2"], ["Shift", "?"]. A press of
 * a modifier alone, or without a key, has no names.
 *
 * Shift is left out for punctuation, whose character already says Shift was held ("!" rather
 * than Shift+1), but kept for "?": that is how Ctrl+Shift+/ arrives on most keyboards, and the
 * shortcut could not be pressed at all if Shift were dropped there.
 */
export function keysFromKeyboardEvent(event: KeyPress): string[] {
  const key = event.key ?? '';
  if (key === '' || MODIFIER_EVENT_KEYS.has(key)) return [];
  const names: string[] = [];
  if (event.ctrlKey || event.metaKey) names.push('Ctrl');
  if (event.altKey) names.push('Alt');
  const punctuation = key.length === 1 && !isLetterOrDigit(key) && key !== '?';
  if (event.shiftKey && !punctuation) names.push('Shift');
  names.push(nameOfKey(key));
  return names;
}

/** A key name in the form comparisons use: trimmed, lower case, Apple and long names folded. */
export function normalizeKeyName(name: string): string {
  const text = name.trim().toLowerCase();
  if (text === '⌘' || text === 'meta' || text === 'cmd' || text === 'control') return 'ctrl';
  if (text === 'escape') return 'esc';
  // A lone blank is the space bar, not an empty name.
  if (text === '' && name.length > 0) return 'space';
  return text;
}

export function isModifierName(name: string): boolean {
  return MODIFIER_NAMES.has(normalizeKeyName(name));
}

/** Two or more keys pressed one after the other (G then D), as opposed to a combination. */
export function isSequenceKeys(keys: readonly string[]): boolean {
  return keys.length >= 2 && keys.every((name) => !isModifierName(name));
}

export function sameKeyName(a: string, b: string): boolean {
  return normalizeKeyName(a) === normalizeKeyName(b);
}

/** The modifiers as a set and the key last, so ["Shift", "Ctrl", "K"] equals ["Ctrl", "Shift", "K"]. */
function comboSignature(keys: readonly string[]): string {
  const names = keys.map(normalizeKeyName);
  const modifiers = names.filter((name) => MODIFIER_NAMES.has(name)).sort();
  const rest = names.filter((name) => !MODIFIER_NAMES.has(name));
  return [...modifiers, ...rest].join('+');
}

export function sameKeys(a: readonly string[], b: readonly string[]): boolean {
  if (a.length !== b.length) return false;
  if (isSequenceKeys(a) || isSequenceKeys(b)) return a.every((name, i) => sameKeyName(name, b[i] ?? ''));
  return comboSignature(a) === comboSignature(b);
}

const CTRL_SHIFT_SLASH = comboSignature(['Ctrl', 'Shift', '/']);
const CTRL_SHIFT_QUESTION = comboSignature(['Ctrl', 'Shift', '?']);
const CTRL_SLASH = comboSignature(['Ctrl', '/']);

/** The key press is the shortcut `keys` (never a sequence: those take two presses). */
export function eventMatchesKeys(event: KeyPress, keys: readonly string[]): boolean {
  if (keys.length === 0 || isSequenceKeys(keys)) return false;
  const pressed = keysFromKeyboardEvent(event);
  if (pressed.length === 0) return false;
  const wanted = comboSignature(keys);
  if (wanted === comboSignature(pressed)) return true;
  // Shift+/ is "?" on most layouts, so the combination arrives with the question mark; with
  // Ctrl held some engines report the unshifted "/" instead, and naming drops Shift for it.
  if (wanted === CTRL_SHIFT_SLASH) {
    const got = comboSignature(pressed);
    if (got === CTRL_SHIFT_QUESTION || (event.shiftKey && got === CTRL_SLASH)) return true;
  }
  // "?" needs Shift on some keyboards and not on others; either way it is the question mark.
  if (wanted === '?' && event.key === '?' && !event.ctrlKey && !event.metaKey && !event.altKey) return true;
  return false;
}

/** "Ctrl+K", "G then D", or the empty text for no keys. */
export function formatShortcutKeys(keys: readonly string[] | null | undefined): string {
  if (!keys || keys.length === 0) return '';
  return keys.join(isSequenceKeys(keys) ? ' then ' : '+');
}
