// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createShortcutHandler, SHORTCUT_SEQUENCE_TIMEOUT_MS, type ShortcutHandlerState, type ShortcutKeyEvent } from './shortcutHandler';

function key(k: string, mods: Partial<ShortcutKeyEvent> = {}): ShortcutKeyEvent {
  return {
    key: k,
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    shiftKey: false,
    target: document.body,
    defaultPrevented: false,
    preventDefault: vi.fn(),
    ...mods,
  };
}

function setup(state: Partial<ShortcutHandlerState> = {}) {
  const current: ShortcutHandlerState = { enabled: true, recordingId: null, customKeys: {}, isShop: true, ...state };
  const opened: string[] = [];
  const sheets: number[] = [];
  const overlay: (string | null)[] = [];
  const handler = createShortcutHandler({
    getState: () => current,
    open: (href) => opened.push(href),
    openCheatSheet: () => sheets.push(1),
    onPendingChange: (p) => overlay.push(p ? p.key : null),
  });
  const type = (...keys: (string | ShortcutKeyEvent)[]) => {
    for (const k of keys) handler.onKeyDown(typeof k === 'string' ? key(k) : k);
  };
  return { current, opened, sheets, overlay, handler, type };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('navigation sequences', () => {
  it('opens the target when the second key comes within 2 s', () => {
    const s = setup();
    s.type('g');
    vi.advanceTimersByTime(SHORTCUT_SEQUENCE_TIMEOUT_MS - 1);
    s.type('d');
    expect(s.opened).toEqual(['/dashboard']);
    expect(s.overlay).toEqual(['G', null]);
  });

  it('forgets the first key after 2 s', () => {
    const s = setup();
    s.type('g');
    vi.advanceTimersByTime(2500);
    s.type('d');
    expect(s.opened).toEqual([]);
    expect(s.overlay).toEqual(['G', null]);
  });

  it.each([
    ['a shop', true, ['/shop/invoices/new']],
    ['a contractor', false, []],
  ])('G then B in %s', (_name, isShop, opened) => {
    const s = setup({ isShop });
    s.type('g', 'b');
    expect(s.opened).toEqual(opened);
  });

  it('G then the comma opens the settings', () => {
    const s = setup();
    s.type('g', ',');
    expect(s.opened).toEqual(['/settings/profile']);
  });

  it('Escape ends a pending sequence without opening anything', () => {
    const s = setup();
    s.type('g', 'Escape', 'd');
    expect(s.opened).toEqual([]);
  });

  it('follows custom keys and drops the table keys they replace', () => {
    const s = setup({ customKeys: { go_reports: ['G', 'X'] } });
    s.type('g', 'x', 'g', 'r');
    expect(s.opened).toEqual(['/shop/reports']);
    expect(s.opened).toHaveLength(1);
  });

  it('a custom single key for a navigation shortcut opens at once', () => {
    const s = setup({ customKeys: { go_inventory: ['F12'] } });
    s.type('F12');
    expect(s.opened).toEqual(['/shop/inventory']);
  });

  it('an unmatched second key ends the sequence and counts on its own', () => {
    const s = setup();
    s.type('g', key('?', { shiftKey: true }));
    expect(s.opened).toEqual([]);
    expect(s.sheets).toHaveLength(1);
  });

  it('Ctrl+G does not start a sequence', () => {
    const s = setup();
    s.type(key('g', { ctrlKey: true }), 'd');
    expect(s.opened).toEqual([]);
    expect(s.overlay).toEqual([]);
  });
});

describe('single keys', () => {
  it('? opens the cheat sheet and Ctrl+Shift+/ the reference page', () => {
    const s = setup();
    const question = key('?', { shiftKey: true });
    s.type(question, key('?', { ctrlKey: true, shiftKey: true }));
    expect(s.sheets).toHaveLength(1);
    expect(question.preventDefault).toHaveBeenCalled();
    expect(s.opened).toEqual(['/shortcuts']);
  });

  it.each([
    ['shortcuts are off', { enabled: false }, document.body],
    ['keys are being recorded', { recordingId: 'go_reports' }, document.body],
  ])('nothing fires while %s', (_name, state, target) => {
    const s = setup(state);
    const question = key('?', { target });
    s.type(question, 'g', 'd');
    expect(s.sheets).toEqual([]);
    expect(s.opened).toEqual([]);
    expect(question.preventDefault).not.toHaveBeenCalled();
  });

  it.each(['input', 'textarea', 'select'])('typing in a %s starts nothing', (tag) => {
    const field = document.createElement(tag);
    const s = setup();
    s.type(key('g', { target: field }), key('?', { target: field }), 'd');
    expect(s.overlay).toEqual([]);
    expect(s.sheets).toEqual([]);
    expect(s.opened).toEqual([]);
  });

  it('a checkbox is no typing target', () => {
    const box = document.createElement('input');
    box.type = 'checkbox';
    const s = setup();
    s.type(key('?', { target: box }));
    expect(s.sheets).toHaveLength(1);
  });

  it('an editable element is a typing target', () => {
    const div = document.createElement('div');
    div.setAttribute('contenteditable', 'true');
    const s = setup();
    s.type(key('?', { target: div }));
    expect(s.sheets).toEqual([]);
  });

  it('a key a page already handled is left alone', () => {
    const s = setup();
    s.type(key('?', { defaultPrevented: true }));
    expect(s.sheets).toEqual([]);
  });
});
