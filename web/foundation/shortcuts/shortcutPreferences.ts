'use client';

/**
 * The user's shortcut preferences on this device: all shortcuts on or off, and other keys for
 * any shortcut. While a shortcut's new keys are being recorded, no shortcut fires.
 */
import { useCallback, useMemo } from 'react';
import { create } from 'zustand';
import { useShallow } from 'zustand/react/shallow';
import { readJsonObject, writeJson } from '../session/webStorage';
import { getShortcutDefinition } from './keyboardShortcuts';
import { eventMatchesKeys, formatShortcutKeys, type KeyPress } from './keyNames';
import {
  resolveShortcutKeys,
  resolveShortcutKeysById,
  type CustomShortcutKeys,
  type ResolvedShortcutKeys,
} from './resolveShortcutKeys';

export const SHORTCUT_PREFERENCES_STORAGE_KEY = 'dravelle.shortcut-preferences';

export interface ShortcutPreferences {
  enabled: boolean;
  customKeys: CustomShortcutKeys;
}

export const DEFAULT_SHORTCUT_PREFERENCES: ShortcutPreferences = { enabled: true, customKeys: {} };

function readKeyList(value: unknown): string[] | null {
  if (!Array.isArray(value) || value.length === 0) return null;
  if (!value.every((name) => typeof name === 'string' && name.trim() !== '')) return null;
  return value as string[];
}

/** The stored record read tolerantly: anything unreadable counts as the defaults. */
export function parseShortcutPreferences(value: unknown): ShortcutPreferences {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return DEFAULT_SHORTCUT_PREFERENCES;
  const record = value as Record<string, unknown>;
  const customKeys: Record<string, string[]> = {};
  const stored = record.customKeys;
  if (typeof stored === 'object' && stored !== null && !Array.isArray(stored)) {
    for (const [id, keys] of Object.entries(stored as Record<string, unknown>)) {
      const list = readKeyList(keys);
      if (list) customKeys[id] = list;
    }
  }
  return { enabled: record.enabled !== false, customKeys };
}

export function readStoredShortcutPreferences(): ShortcutPreferences {
  return parseShortcutPreferences(readJsonObject('local', SHORTCUT_PREFERENCES_STORAGE_KEY));
}

function store(preferences: ShortcutPreferences): void {
  writeJson('local', SHORTCUT_PREFERENCES_STORAGE_KEY, preferences);
}

export interface ShortcutPreferencesState extends ShortcutPreferences {
  /** The shortcut whose new keys are being recorded; not stored. */
  recordingId: string | null;
  hydrated: boolean;
  hydrate(): void;
  setEnabled(enabled: boolean): void;
  setCustomKeys(id: string, keys: readonly string[]): void;
  resetShortcut(id: string): void;
  resetAll(): void;
  setRecordingId(id: string | null): void;
}

export const useShortcutPreferencesStore = create<ShortcutPreferencesState>()((set, get) => {
  const save = (next: Partial<ShortcutPreferences>) => {
    const state = { enabled: get().enabled, customKeys: get().customKeys, ...next };
    set(next);
    store({ enabled: state.enabled, customKeys: state.customKeys });
  };
  return {
    ...DEFAULT_SHORTCUT_PREFERENCES,
    recordingId: null,
    hydrated: false,
    hydrate() {
      set({ ...readStoredShortcutPreferences(), hydrated: true });
    },
    setEnabled(enabled) {
      save({ enabled });
    },
    setCustomKeys(id, keys) {
      const list = readKeyList([...keys]);
      if (!list) return;
      save({ customKeys: { ...get().customKeys, [id]: list } });
    },
    resetShortcut(id) {
      if (!(id in get().customKeys)) return;
      save({ customKeys: Object.fromEntries(Object.entries(get().customKeys).filter(([key]) => key !== id)) });
    },
    resetAll() {
      save({ customKeys: {} });
    },
    setRecordingId(id) {
      set({ recordingId: id });
    },
  };
});

/** Shortcuts fire only while they are on and nothing is being recorded. */
export function shortcutsActive(state: Pick<ShortcutPreferencesState, 'enabled' | 'recordingId'>): boolean {
  return state.enabled && state.recordingId === null;
}

export interface ShortcutPreferencesApi extends ShortcutPreferences {
  recordingId: string | null;
  /** The key press is shortcut `id` as the user has it, and shortcuts are active. */
  matches(event: KeyPress, id: string): boolean;
  keysFor(id: string): readonly string[];
  /** The keys as text ("Ctrl+K"), or the empty text while shortcuts are off. */
  hint(id: string): string;
  resolved(id: string): ResolvedShortcutKeys;
}

export function useShortcutPreferences(): ShortcutPreferencesApi {
  const { enabled, customKeys, recordingId } = useShortcutPreferencesStore(
    useShallow((s) => ({ enabled: s.enabled, customKeys: s.customKeys, recordingId: s.recordingId })),
  );
  const resolved = useCallback((id: string) => resolveShortcutKeysById(id, customKeys), [customKeys]);
  const matches = useCallback(
    (event: KeyPress, id: string) =>
      shortcutsActive({ enabled, recordingId }) && eventMatchesKeys(event, resolveShortcutKeysById(id, customKeys).keys),
    [enabled, recordingId, customKeys],
  );
  return useMemo(
    () => ({
      enabled,
      customKeys,
      recordingId,
      matches,
      resolved,
      keysFor: (id: string) => resolved(id).keys,
      hint: (id: string) => (enabled ? formatShortcutKeys(resolved(id).keys) : ''),
    }),
    [enabled, customKeys, recordingId, matches, resolved],
  );
}

/** The keys of one shortcut as text for a tooltip or button; empty while shortcuts are off. */
export function useShortcutHint(id: string): string {
  const enabled = useShortcutPreferencesStore((s) => s.enabled);
  const custom = useShortcutPreferencesStore((s) => s.customKeys);
  const definition = getShortcutDefinition(id);
  if (!enabled || !definition) return '';
  return formatShortcutKeys(resolveShortcutKeys(definition, custom).keys);
}
