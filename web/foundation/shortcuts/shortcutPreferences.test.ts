// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import {
  DEFAULT_SHORTCUT_PREFERENCES,
  parseShortcutPreferences,
  SHORTCUT_PREFERENCES_STORAGE_KEY,
  useShortcutPreferencesStore,
} from './shortcutPreferences';

const stored = () => JSON.parse(localStorage.getItem(SHORTCUT_PREFERENCES_STORAGE_KEY) ?? 'null');

beforeEach(() => {
  localStorage.clear();
  useShortcutPreferencesStore.setState({ ...DEFAULT_SHORTCUT_PREFERENCES, recordingId: null, hydrated: false });
});

describe('parseShortcutPreferences', () => {
  it.each([
    ['nothing stored', null, DEFAULT_SHORTCUT_PREFERENCES],
    ['a list instead of a record', [1, 2], DEFAULT_SHORTCUT_PREFERENCES],
    ['off', { enabled: false }, { enabled: false, customKeys: {} }],
    ['anything but false is on', { enabled: 'no' }, { enabled: true, customKeys: {} }],
    [
      'only non-empty lists of non-empty names are kept',
      { customKeys: { a: ['G', 'X'], b: [], c: ['G', ' '], d: 'F2', e: [2] } },
      { enabled: true, customKeys: { a: ['G', 'X'] } },
    ],
    ['custom keys that are no record', { customKeys: ['G'] }, { enabled: true, customKeys: {} }],
  ])('%s', (_name, value, expected) => {
    expect(parseShortcutPreferences(value)).toEqual(expected);
  });
});

describe('the preferences store', () => {
  it('reads an unreadable record as the defaults', () => {
    localStorage.setItem(SHORTCUT_PREFERENCES_STORAGE_KEY, '{not json');
    useShortcutPreferencesStore.getState().hydrate();
    expect(useShortcutPreferencesStore.getState()).toMatchObject({ enabled: true, customKeys: {}, hydrated: true });
  });

  it('stores each change and never the recording', () => {
    const s = useShortcutPreferencesStore.getState();
    s.setCustomKeys('go_reports', ['G', 'X']);
    s.setRecordingId('go_scan');
    s.setEnabled(false);
    expect(stored()).toEqual({ enabled: false, customKeys: { go_reports: ['G', 'X'] } });
    s.resetShortcut('go_reports');
    expect(stored()).toEqual({ enabled: false, customKeys: {} });
    s.setCustomKeys('go_scan', []);
    expect(useShortcutPreferencesStore.getState().customKeys).toEqual({});
  });

  it('survives a reload', () => {
    useShortcutPreferencesStore.getState().setCustomKeys('hold_bill', ['F12']);
    useShortcutPreferencesStore.setState({ ...DEFAULT_SHORTCUT_PREFERENCES });
    useShortcutPreferencesStore.getState().hydrate();
    expect(useShortcutPreferencesStore.getState().customKeys).toEqual({ hold_bill: ['F12'] });
    useShortcutPreferencesStore.getState().resetAll();
    expect(stored().customKeys).toEqual({});
  });
});
