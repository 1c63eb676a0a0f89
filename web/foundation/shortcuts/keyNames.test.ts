import { describe, expect, it } from 'vitest';
import { eventMatchesKeys, formatShortcutKeys, isSequenceKeys, keysFromKeyboardEvent, type KeyPress } from './keyNames';

function press(key: string, mods: Partial<Omit<KeyPress, 'key'>> = {}): KeyPress {
  return { key, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...mods };
}

describe('keysFromKeyboardEvent', () => {
  it.each([
    ['a letter is upper-cased', press('k'), ['K']],
    ['Ctrl with a letter', press('k', { ctrlKey: true }), ['Ctrl', 'K']],
    ['Meta counts as Ctrl', press('k', { metaKey: true }), ['Ctrl', 'K']],
    ['Shift with a letter is kept', press('K', { shiftKey: true }), ['Shift', 'K']],
    ['Shift with a digit is kept', press('1', { shiftKey: true }), ['Shift', '1']],
    ['Shift is dropped for punctuation', press('!', { shiftKey: true }), ['!']],
    ['Shift is kept for the question mark', press('?', { shiftKey: true }), ['Shift', '?']],
    ['Ctrl+Shift+/ arriving as the question mark', press('?', { ctrlKey: true, shiftKey: true }), ['Ctrl', 'Shift', '?']],
    ['all modifiers in order', press('x', { altKey: true, ctrlKey: true, shiftKey: true }), ['Ctrl', 'Alt', 'Shift', 'X']],
    ['the space bar', press(' '), ['Space']],
    ['Escape', press('Escape'), ['Esc']],
    ['a function key by its name', press('F10'), ['F10']],
    ['a named key with Shift', press('End', { shiftKey: true }), ['Shift', 'End']],
    ['the comma', press(','), [',']],
    ['a modifier alone yields nothing', press('Control', { ctrlKey: true }), []],
    ['Shift alone yields nothing', press('Shift', { shiftKey: true }), []],
    ['an empty key yields nothing', press(''), []],
  ])('%s', (_name, event, expected) => {
    expect(keysFromKeyboardEvent(event)).toEqual(expected);
  });
});

describe('eventMatchesKeys', () => {
  it.each([
    ['Ctrl+K', press('k', { ctrlKey: true }), ['Ctrl', 'K'], true],
    ['Cmd+K on an Apple keyboard', press('k', { metaKey: true }), ['⌘', 'K'], true],
    ['K alone is not Ctrl+K', press('k'), ['Ctrl', 'K'], false],
    ['Ctrl+Shift+K is not Ctrl+K', press('K', { ctrlKey: true, shiftKey: true }), ['Ctrl', 'K'], false],
    ['modifier order does not matter', press('k', { ctrlKey: true, shiftKey: true }), ['Shift', 'Ctrl', 'K'], true],
    ['names ignore case and blanks', press('F2'), [' f2 '], true],
    ['"Escape" in a list means Esc', press('Escape'), ['Escape'], true],
    ['Ctrl+Shift+/ as the slash', press('/', { ctrlKey: true, shiftKey: true }), ['Ctrl', 'Shift', '/'], true],
    ['Ctrl+Shift+/ as the question mark', press('?', { ctrlKey: true, shiftKey: true }), ['Ctrl', 'Shift', '/'], true],
    ['? with Shift', press('?', { shiftKey: true }), ['?'], true],
    ['? without Shift', press('?'), ['?'], true],
    ['Ctrl+? is not ?', press('?', { ctrlKey: true, shiftKey: true }), ['?'], false],
    ['a sequence never matches one press', press('g'), ['G', 'D'], false],
    ['no keys never match', press('g'), [], false],
    ['a digit', press('1'), ['1'], true],
  ])('%s', (_name, event, keys, expected) => {
    expect(eventMatchesKeys(event, keys)).toBe(expected);
  });
});

describe('sequences and formatting', () => {
  it.each([
    [['G', 'D'], true],
    [['G', ','], true],
    [['Ctrl', 'K'], false],
    [['Cmd', 'K'], false],
    [['?'], false],
    [[], false],
  ])('isSequenceKeys(%j) is %s', (keys, expected) => {
    expect(isSequenceKeys(keys)).toBe(expected);
  });

  it.each([
    [['G', 'D'], 'G then D'],
    [['Ctrl', 'Shift', '/'], 'Ctrl+Shift+/'],
    [['F9'], 'F9'],
    [[], ''],
  ])('formats %j as %j', (keys, text) => {
    expect(formatShortcutKeys(keys)).toBe(text);
  });
});
