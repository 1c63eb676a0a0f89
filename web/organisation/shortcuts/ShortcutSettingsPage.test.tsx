import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ShortcutKeys, ShortcutsReference, useAuthStore, useShortcutPreferencesStore } from '@/foundation';
import { createKeyRecorder, SEQUENCE_WAIT_MS } from './keyRecorder';
import { ShortcutSettingsPage } from './ShortcutSettingsPage';

vi.mock('next/navigation', () => ({ useRouter: () => ({ push: vi.fn(), replace: vi.fn() }), usePathname: () => '/settings/shortcuts' }));

const press = (key: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey', boolean>> = {}) => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

function recorder() {
  const seen: { recorded: string[][]; cancelled: number; pending: string[] } = { recorded: [], cancelled: 0, pending: [] };
  const r = createKeyRecorder({
    onRecorded: (keys) => seen.recorded.push(keys),
    onCancelled: () => (seen.cancelled += 1),
    onPending: (first) => seen.pending.push(first),
  });
  return { r, seen };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  useShortcutPreferencesStore.setState({ enabled: true, customKeys: {}, recordingId: null, hydrated: true });
});

describe('the key recorder', () => {
  it('makes G then D, within the wait, one sequence', () => {
    const { r, seen } = recorder();
    r.press(press('g'));
    expect(seen.pending).toEqual(['G']);
    vi.advanceTimersByTime(800);
    r.press(press('d'));
    expect(seen.recorded).toEqual([['G', 'D']]);
    vi.advanceTimersByTime(SEQUENCE_WAIT_MS);
    expect(seen.recorded).toHaveLength(1);
  });

  it('records a lone key once the wait is over, and a named key or combination at once', () => {
    const lone = recorder();
    lone.r.press(press('q'));
    vi.advanceTimersByTime(SEQUENCE_WAIT_MS - 1);
    expect(lone.seen.recorded).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(lone.seen.recorded).toEqual([['Q']]);
    for (const [event, keys] of [
      [press('F2'), ['F2']],
      [press('k', { ctrlKey: true }), ['Ctrl', 'K']],
    ] as const) {
      const now = recorder();
      now.r.press(press('Shift'));
      now.r.press(event);
      expect(now.seen.recorded).toEqual([keys]);
    }
  });

  it('ends with nothing on Escape, first or while the first key is held', () => {
    const first = recorder();
    first.r.press(press('Escape'));
    const held = recorder();
    held.r.press(press('g'));
    held.r.press(press('Escape'));
    vi.advanceTimersByTime(SEQUENCE_WAIT_MS * 2);
    for (const { seen } of [first, held]) {
      expect(seen.recorded).toEqual([]);
      expect(seen.cancelled).toBe(1);
    }
  });
});

describe('the shortcut settings page', () => {
  const row = (id: string) => screen.getByTestId(`shortcut-${id}`);
  const key = (k: string) => act(() => void fireEvent.keyDown(window, press(k)));

  beforeEach(() => {
    useAuthStore.setState({ activeBusinessType: 'SHOPKEEPER' });
    useShortcutPreferencesStore.setState({ enabled: true, customKeys: {}, recordingId: null, hydrated: true });
    render(<ShortcutSettingsPage />);
  });

  it('stores G then D for the dashboard, and takes the keys before anything else hears them', () => {
    const heard = vi.fn();
    window.addEventListener('keydown', heard);
    fireEvent.click(within(row('go_dashboard')).getByRole('button', { name: 'Change' }));
    expect(within(row('go_dashboard')).getByText('Press a key…')).toBeTruthy();
    key('g');
    expect(within(row('go_dashboard')).getByText('Press the second key…')).toBeTruthy();
    key('d');
    expect(useShortcutPreferencesStore.getState().customKeys).toEqual({ go_dashboard: ['G', 'D'] });
    expect(useShortcutPreferencesStore.getState().recordingId).toBeNull();
    expect(within(row('go_dashboard')).getByText('Custom')).toBeTruthy();
    expect(heard).not.toHaveBeenCalled();
    window.removeEventListener('keydown', heard);
  });

  it('refuses keys another shortcut uses and changes nothing', () => {
    fireEvent.click(within(row('hold_bill')).getByRole('button', { name: 'Change' }));
    key('F2');
    expect(screen.getByRole('alert').textContent).toBe('Already used by “Focus scan / search bar”. Choose another key.');
    expect(useShortcutPreferencesStore.getState().customKeys).toEqual({});
    expect(useShortcutPreferencesStore.getState().recordingId).toBeNull();
  });

  it('fires a lone key recorded after the wait', () => {
    fireEvent.click(within(row('hold_bill')).getByRole('button', { name: 'Change' }));
    key('q');
    expect(useShortcutPreferencesStore.getState().customKeys).toEqual({});
    act(() => void vi.advanceTimersByTime(SEQUENCE_WAIT_MS));
    expect(useShortcutPreferencesStore.getState().customKeys).toEqual({ hold_bill: ['Q'] });
  });
});

describe('the shortcut reference and key caps', () => {
  it('says the shortcuts are off while they are', () => {
    useShortcutPreferencesStore.setState({ enabled: false });
    render(<ShortcutsReference isShop />);
    expect(screen.getByText(/Keyboard shortcuts are turned off\./)).toBeTruthy();
  });

  it('draws Ctrl as ⌘ for an iPhone', () => {
    const agent = vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)');
    const { container } = render(<ShortcutKeys keys={['Ctrl', 'K']} />);
    expect(container.textContent).toContain('⌘');
    expect(container.textContent).not.toContain('Ctrl');
    agent.mockRestore();
  });
});
