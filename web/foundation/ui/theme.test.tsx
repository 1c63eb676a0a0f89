import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { cycleThemePreference, getThemePreferenceSnapshot, resetThemeCache, THEME_INIT_SCRIPT, THEME_STORAGE_KEY } from './theme';
import { AppearanceMenu } from './AppearanceMenu';

let systemDark = false;
const mediaListeners = new Set<() => void>();

beforeEach(() => {
  systemDark = false;
  mediaListeners.clear();
  window.localStorage.clear();
  document.documentElement.className = '';
  resetThemeCache();
  vi.stubGlobal('matchMedia', () => ({
    get matches() {
      return systemDark;
    },
    addEventListener: (_: string, l: () => void) => mediaListeners.add(l),
    removeEventListener: (_: string, l: () => void) => mediaListeners.delete(l),
  }));
});
afterEach(() => {
  cleanup();
  resetThemeCache();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const rootTheme = () => document.documentElement.className;

describe('theme preference', () => {
  it('cycles light → dark → system → light, remembering all but system', () => {
    window.localStorage.setItem(THEME_STORAGE_KEY, 'light');
    expect(getThemePreferenceSnapshot()).toBe('light');
    const seen = [1, 2, 3].map(() => {
      const pref = cycleThemePreference();
      return [pref, window.localStorage.getItem(THEME_STORAGE_KEY), rootTheme(), document.documentElement.style.colorScheme];
    });
    expect(seen).toEqual([
      ['dark', 'dark', 'dark', 'dark'],
      ['system', null, 'light', 'light'],
      ['light', 'light', 'light', 'light'],
    ]);
  });

  it('follows the system while the preference is system', () => {
    window.localStorage.setItem(THEME_STORAGE_KEY, 'dark');
    cycleThemePreference(); // → system
    systemDark = true;
    mediaListeners.forEach((l) => l());
    expect(rootTheme()).toBe('dark');
    cycleThemePreference(); // → light
    systemDark = false;
    mediaListeners.forEach((l) => l());
    systemDark = true;
    mediaListeners.forEach((l) => l());
    expect(rootTheme()).toBe('light');
  });

  it('the head script applies the stored or system theme, and light when storage fails', () => {
    const run = () => new Function(THEME_INIT_SCRIPT)();
    window.localStorage.setItem(THEME_STORAGE_KEY, 'dark');
    run();
    expect(rootTheme()).toBe('dark');
    window.localStorage.removeItem(THEME_STORAGE_KEY);
    systemDark = true;
    run();
    expect(rootTheme()).toBe('dark');
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    run();
    expect(rootTheme()).toBe('light');
  });
});

describe('AppearanceMenu', () => {
  it('names the current appearance and moves to the next on click', () => {
    render(<AppearanceMenu variant="button" />);
    const button = screen.getByRole('button', { name: 'Appearance: System. Click for next' });
    expect(button.textContent).toBe('Appearance');
    expect(button.getAttribute('title')).toBe('System');
    act(() => fireEvent.click(button));
    expect(screen.getByRole('button', { name: 'Appearance: Light. Click for next' })).toBeTruthy();
    act(() => fireEvent.click(button));
    expect(button.getAttribute('title')).toBe('Dark');
    expect(rootTheme()).toBe('dark');
  });
});
