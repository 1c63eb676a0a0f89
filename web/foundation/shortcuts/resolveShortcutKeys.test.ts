import { describe, expect, it } from 'vitest';
import { KEYBOARD_SHORTCUTS, SHORTCUT_GROUP_LABELS, shortcutsByGroup, shortcutsForContext } from './keyboardShortcuts';
import { findShortcutConflict, resolveShortcutKeysById, sequencePrefixKeys } from './resolveShortcutKeys';

describe('the shortcut table', () => {
  it('has unique ids and gives every navigation shortcut a target', () => {
    const ids = KEYBOARD_SHORTCUTS.map((d) => d.id);
    expect(new Set(ids).size).toBe(ids.length);
    for (const d of KEYBOARD_SHORTCUTS.filter((s) => s.group === 'navigation')) {
      expect(d.href, d.id).toMatch(/^\//);
      expect(d.shortLabel, d.id).toBeTruthy();
    }
  });

  it('offers shop shortcuts only to shops', () => {
    const other = shortcutsForContext(false).map((d) => d.id);
    expect(other).toEqual([
      'command_palette',
      'shortcuts_help',
      'shortcuts_page',
      'go_dashboard',
      'go_settings',
      'go_notifications',
    ]);
    expect(shortcutsForContext(true)).toHaveLength(KEYBOARD_SHORTCUTS.length);
  });

  it('groups in the groups order and leaves out empty groups', () => {
    expect(shortcutsByGroup(shortcutsForContext(false)).map((g) => g.label)).toEqual([
      SHORTCUT_GROUP_LABELS.global,
      SHORTCUT_GROUP_LABELS.navigation,
    ]);
    expect(shortcutsByGroup(shortcutsForContext(true)).map((g) => g.group)).toEqual([
      'global',
      'navigation',
      'billing',
      'billing_counter',
    ]);
  });
});

describe('effective keys', () => {
  it('takes the user keys before the table keys and drops the Apple variant then', () => {
    expect(resolveShortcutKeysById('command_palette', {})).toEqual({ keys: ['Ctrl', 'K'], macKeys: ['⌘', 'K'], isCustom: false });
    expect(resolveShortcutKeysById('command_palette', { command_palette: ['Ctrl', 'P'] })).toEqual({
      keys: ['Ctrl', 'P'],
      isCustom: true,
    });
    expect(resolveShortcutKeysById('no_such', {})).toEqual({ keys: [], isCustom: false });
  });

  it('lists each first key of a sequence once', () => {
    expect(sequencePrefixKeys(shortcutsForContext(true), {})).toEqual(['G']);
    expect(sequencePrefixKeys(shortcutsForContext(true), { go_reports: ['H', 'R'] })).toEqual(['G', 'H']);
  });
});

describe('findShortcutConflict', () => {
  it.each([
    ['a single G clashes with the first G sequence', 'focus_scan', ['G'], {}, true, 'go_dashboard'],
    ['the same combination', 'go_reports', ['Ctrl', 'K'], {}, true, 'command_palette'],
    ['the same sequence', 'go_reports', ['G', 'D'], {}, false, 'go_dashboard'],
    ['a sequence starting with a single key in use', 'go_reports', ['D', 'X'], {}, true, 'counter_discount'],
    ['a shop key is free outside shops', 'go_reports', ['D', 'X'], {}, false, null],
    ['its own keys are no conflict', 'go_dashboard', ['G', 'D'], {}, true, null],
    ['a free sequence', 'go_reports', ['G', 'X'], {}, true, null],
    ['another shortcut custom keys count', 'go_scan', ['F12'], { hold_bill: ['F12'] }, true, 'hold_bill'],
    ['a freed table key no longer counts', 'go_scan', ['F3'], { hold_bill: ['F12'] }, true, null],
  ])('%s', (_name, id, keys, custom, isShop, expected) => {
    expect(findShortcutConflict(id, keys, custom, isShop)?.id ?? null).toBe(expected);
  });
});
