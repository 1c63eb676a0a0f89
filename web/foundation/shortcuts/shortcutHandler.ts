/**
 * The window's shortcut handler as a small state machine, apart from React so that its timing
 * can be tested with a fake clock: single keys open the cheat sheet, the reference page or a
 * navigation target; a navigation sequence's first key waits up to 2 s for its second key.
 */
import { shortcutsForContext, type ShortcutDefinition } from './keyboardShortcuts';
import { eventMatchesKeys, isSequenceKeys, keysFromKeyboardEvent, sameKeyName, type KeyPress } from './keyNames';
import { isTypingTarget } from './isTypingTarget';
import { resolveShortcutKeys, type CustomShortcutKeys } from './resolveShortcutKeys';

/** How long the first key of a sequence waits for its second. */
export const SHORTCUT_SEQUENCE_TIMEOUT_MS = 2000;

export const SHORTCUTS_PAGE_PATH = '/shortcuts';

export interface ShortcutKeyEvent extends KeyPress {
  target: EventTarget | null;
  defaultPrevented?: boolean;
  preventDefault(): void;
}

export interface ShortcutHandlerState {
  enabled: boolean;
  recordingId: string | null;
  customKeys: CustomShortcutKeys;
  isShop: boolean;
}

export interface PendingSequenceChoice {
  /** The second key, as the user has it. */
  key: string;
  shortLabel: string;
  href: string;
}

export interface PendingSequence {
  key: string;
  choices: PendingSequenceChoice[];
}

export interface ShortcutHandlerDeps {
  getState(): ShortcutHandlerState;
  openCheatSheet(): void;
  /** Opens a page; the handler gives the table's address, the caller makes it branch-scoped. */
  open(href: string): void;
  /** The "Go to…" overlay: the pending sequence, or null when it ends. */
  onPendingChange(pending: PendingSequence | null): void;
  setTimer?: (run: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
}

export interface ShortcutHandler {
  onKeyDown(event: ShortcutKeyEvent): void;
  dispose(): void;
}

function pressedKeyName(event: KeyPress): string | null {
  if (event.ctrlKey || event.metaKey || event.altKey) return null;
  const names = keysFromKeyboardEvent(event);
  return names.length > 0 ? (names[names.length - 1] ?? null) : null;
}

interface NavSequence {
  definition: ShortcutDefinition;
  first: string;
  second: string;
}

function navigationSequences(state: ShortcutHandlerState): NavSequence[] {
  const list: NavSequence[] = [];
  for (const definition of shortcutsForContext(state.isShop)) {
    if (definition.group !== 'navigation' || !definition.href) continue;
    const { keys } = resolveShortcutKeys(definition, state.customKeys);
    if (isSequenceKeys(keys) && keys.length === 2) list.push({ definition, first: keys[0]!, second: keys[1]! });
  }
  return list;
}

export function createShortcutHandler(deps: ShortcutHandlerDeps): ShortcutHandler {
  const setTimer = deps.setTimer ?? ((run, ms) => setTimeout(run, ms));
  const clearTimer = deps.clearTimer ?? ((timer) => clearTimeout(timer as ReturnType<typeof setTimeout>));
  let pending: string | null = null;
  let timer: unknown = null;

  function endSequence() {
    if (timer !== null) clearTimer(timer);
    timer = null;
    if (pending !== null) {
      pending = null;
      deps.onPendingChange(null);
    }
  }

  function startSequence(first: string, sequences: NavSequence[]) {
    endSequence();
    pending = first;
    deps.onPendingChange({
      key: first,
      choices: sequences
        .filter((s) => sameKeyName(s.first, first))
        .map((s) => ({ key: s.second, shortLabel: s.definition.shortLabel ?? s.definition.label, href: s.definition.href! })),
    });
    timer = setTimer(endSequence, SHORTCUT_SEQUENCE_TIMEOUT_MS);
  }

  function onKeyDown(event: ShortcutKeyEvent) {
    const state = deps.getState();
    if (!state.enabled || state.recordingId !== null) {
      endSequence();
      return;
    }
    if (event.defaultPrevented || isTypingTarget(event.target)) return;
    const sequences = navigationSequences(state);

    if (pending !== null) {
      const first = pending;
      const name = pressedKeyName(event);
      if (event.key === 'Escape') {
        endSequence();
        return;
      }
      endSequence();
      const hit = name === null ? undefined : sequences.find((s) => sameKeyName(s.first, first) && sameKeyName(s.second, name));
      if (hit) {
        event.preventDefault();
        deps.open(hit.definition.href!);
        return;
      }
      // Another key ends the sequence and counts as a key of its own.
    }

    const custom = state.customKeys;
    const context = shortcutsForContext(state.isShop);
    const help = context.find((d) => d.id === 'shortcuts_help');
    if (help && eventMatchesKeys(event, resolveShortcutKeys(help, custom).keys)) {
      event.preventDefault();
      deps.openCheatSheet();
      return;
    }
    const page = context.find((d) => d.id === 'shortcuts_page');
    if (page && eventMatchesKeys(event, resolveShortcutKeys(page, custom).keys)) {
      event.preventDefault();
      deps.open(SHORTCUTS_PAGE_PATH);
      return;
    }
    for (const definition of context) {
      if (definition.group !== 'navigation' || !definition.href) continue;
      const { keys } = resolveShortcutKeys(definition, custom);
      if (!isSequenceKeys(keys) && eventMatchesKeys(event, keys)) {
        event.preventDefault();
        deps.open(definition.href);
        return;
      }
    }
    const name = pressedKeyName(event);
    if (name !== null) {
      const starts = sequences.find((s) => sameKeyName(s.first, name));
      if (starts) startSequence(starts.first, sequences);
    }
  }

  return { onKeyDown, dispose: endSequence };
}
