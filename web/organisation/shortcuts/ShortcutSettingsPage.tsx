'use client';

/**
 * The settings page of the keyboard shortcuts: all of them on or off, and new keys recorded for
 * any one. While a shortcut is recorded, a capture-phase listener on the window takes every key
 * press before anything else sees it, so the keys being taught never also fire a shortcut or
 * type into a field.
 */
import { useEffect, useState } from 'react';
import {
  Badge,
  Button,
  ShortcutKeys,
  Switch,
  SHORTCUT_GROUP_LABELS,
  findShortcutConflict,
  isShopVertical,
  resolveShortcutKeys,
  shortcutsByGroup,
  shortcutsForContext,
  useAuthStore,
  useShortcutPreferencesStore,
  type ShortcutDefinition,
} from '@/foundation';
import { SettingsPageHeader, settingsCardClass } from '../settings/SettingsBlocks';
import { createKeyRecorder } from './keyRecorder';

export const SHORTCUT_SETTINGS_TEXTS = {
  title: 'Keyboard shortcuts',
  description: 'Speed keys for search, navigation, and counter billing — saved on this device only.',
  card: 'Shortcuts',
  cardHint: 'Click Record, then press the key or key combo you want.',
  on: 'On',
  off: 'Off',
  hint: 'Click Change, then press a key. For two-step jumps like G then D, press both letters. Esc cancels.',
  resetAll: 'Reset all to defaults',
  custom: 'Custom',
  pressKey: 'Press a key…',
  pressSecond: 'Press the second key…',
  change: 'Change',
  reset: 'Default',
} as const;

export function conflictMessage(label: string): string {
  return `Already used by “${label}”. Choose another key.`;
}

function useRecording(isShop: boolean, setMessage: (text: string | null) => void) {
  const recordingId = useShortcutPreferencesStore((s) => s.recordingId);
  const [pending, setPending] = useState(false);

  useEffect(() => {
    if (recordingId === null) return undefined;
    const store = useShortcutPreferencesStore.getState;
    const recorder = createKeyRecorder({
      onPending: () => setPending(true),
      onCancelled: () => {
        setPending(false);
        store().setRecordingId(null);
      },
      onRecorded: (keys) => {
        setPending(false);
        const conflict = findShortcutConflict(recordingId, keys, store().customKeys, isShop);
        if (conflict) setMessage(conflictMessage(conflict.label));
        else store().setCustomKeys(recordingId, keys);
        store().setRecordingId(null);
      },
    });
    const take = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      recorder.press(event);
    };
    window.addEventListener('keydown', take, true);
    return () => {
      window.removeEventListener('keydown', take, true);
      recorder.dispose();
      setPending(false);
    };
  }, [recordingId, isShop, setMessage]);

  return { recordingId, pending };
}

function ShortcutRow({ definition, pending }: { definition: ShortcutDefinition; pending: boolean }) {
  const customKeys = useShortcutPreferencesStore((s) => s.customKeys);
  const recordingId = useShortcutPreferencesStore((s) => s.recordingId);
  const enabled = useShortcutPreferencesStore((s) => s.enabled);
  const resolved = resolveShortcutKeys(definition, customKeys);
  const recording = recordingId === definition.id;
  return (
    <li className="flex flex-wrap items-center gap-3 border-b py-2 last:border-b-0" data-testid={`shortcut-${definition.id}`}>
      <div className="min-w-0 flex-1">
        <p className="flex items-center gap-2 text-sm font-medium">
          {definition.label}
          {resolved.isCustom ? <Badge variant="outline">{SHORTCUT_SETTINGS_TEXTS.custom}</Badge> : null}
        </p>
        <p className="text-xs text-muted-foreground">{definition.description}</p>
      </div>
      <div className="min-w-[8rem] text-sm" data-testid="shortcut-keys">
        {recording ? (
          <span className="font-medium text-primary">{pending ? SHORTCUT_SETTINGS_TEXTS.pressSecond : SHORTCUT_SETTINGS_TEXTS.pressKey}</span>
        ) : (
          <ShortcutKeys keys={resolved.keys} {...(resolved.macKeys ? { macKeys: resolved.macKeys } : {})} />
        )}
      </div>
      <Button
        type="button"
        size="sm"
        variant="outline"
        disabled={!enabled}
        onClick={() => useShortcutPreferencesStore.getState().setRecordingId(definition.id)}
      >
        {SHORTCUT_SETTINGS_TEXTS.change}
      </Button>
      {resolved.isCustom ? (
        <Button type="button" size="sm" variant="ghost" onClick={() => useShortcutPreferencesStore.getState().resetShortcut(definition.id)}>
          {SHORTCUT_SETTINGS_TEXTS.reset}
        </Button>
      ) : null}
    </li>
  );
}

export function ShortcutSettingsPage() {
  const isShop = isShopVertical(useAuthStore((s) => s.activeBusinessType));
  const enabled = useShortcutPreferencesStore((s) => s.enabled);
  const hydrated = useShortcutPreferencesStore((s) => s.hydrated);
  const anyCustom = useShortcutPreferencesStore((s) => Object.keys(s.customKeys).length > 0);
  const [message, setMessage] = useState<string | null>(null);
  const { pending } = useRecording(isShop, setMessage);

  useEffect(() => {
    if (!hydrated) useShortcutPreferencesStore.getState().hydrate();
  }, [hydrated]);
  // Leaving the page ends any recording, or every shortcut would stay silenced.
  useEffect(() => () => useShortcutPreferencesStore.getState().setRecordingId(null), []);

  const groups = shortcutsByGroup(shortcutsForContext(isShop));
  const store = useShortcutPreferencesStore.getState;
  return (
    <div className="space-y-4">
      <SettingsPageHeader title={SHORTCUT_SETTINGS_TEXTS.title} description={SHORTCUT_SETTINGS_TEXTS.description} />
      <section className={settingsCardClass} aria-label={SHORTCUT_SETTINGS_TEXTS.card}>
        <div className="flex flex-wrap items-start gap-3">
          <div className="min-w-0 flex-1">
            <h3 className="text-base font-semibold">{SHORTCUT_SETTINGS_TEXTS.card}</h3>
            <p className="text-sm text-muted-foreground">{SHORTCUT_SETTINGS_TEXTS.cardHint}</p>
          </div>
          <label className="flex items-center gap-2 text-sm">
            <Switch
              checked={enabled}
              aria-label={SHORTCUT_SETTINGS_TEXTS.card}
              onCheckedChange={(on: boolean) => {
                store().setRecordingId(null);
                setMessage(null);
                store().setEnabled(on);
              }}
            />
            {enabled ? SHORTCUT_SETTINGS_TEXTS.on : SHORTCUT_SETTINGS_TEXTS.off}
          </label>
        </div>
        <div className="mt-3 flex flex-wrap items-center gap-3">
          <p className="min-w-0 flex-1 text-xs text-muted-foreground">{SHORTCUT_SETTINGS_TEXTS.hint}</p>
          <Button
            type="button"
            size="sm"
            variant="outline"
            disabled={!anyCustom}
            onClick={() => {
              store().resetAll();
              store().setRecordingId(null);
              setMessage(null);
            }}
          >
            {SHORTCUT_SETTINGS_TEXTS.resetAll}
          </Button>
        </div>
        {message ? (
          <p role="alert" className="mt-3 rounded-md border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900">
            {message}
          </p>
        ) : null}
        <div className="mt-4 space-y-4">
          {groups.map((group) => (
            <div key={group.group}>
              <h4 className="mb-1 text-sm font-semibold">{SHORTCUT_GROUP_LABELS[group.group]}</h4>
              <ul>
                {group.shortcuts.map((definition) => (
                  <ShortcutRow key={definition.id} definition={definition} pending={pending} />
                ))}
              </ul>
            </div>
          ))}
        </div>
      </section>
    </div>
  );
}
