/**
 * The appearance preference: "light" or "dark" kept under "ts-theme", and
 * "system" (no key) following the operating system. The resolved theme is the
 * class "light" or "dark" on the page root with the matching colour scheme.
 */

export type ThemePreference = 'light' | 'dark' | 'system';
export type Theme = 'light' | 'dark';

export const THEME_STORAGE_KEY = 'ts-theme';
export const THEME_INIT_SCRIPT_ID = 'ts-theme-init';
const DARK_QUERY = '(prefers-color-scheme: dark)';

/**
 * Runs in the page head before the first paint, so a dark page never flashes
 * light. Falls back to light when storage cannot be read.
 */
export const THEME_INIT_SCRIPT =
  "(function(){var t='light';try{var p=localStorage.getItem('" +
  THEME_STORAGE_KEY +
  "');if(p==='light'||p==='dark'){t=p}else{t=window.matchMedia&&window.matchMedia('" +
  DARK_QUERY +
  "').matches?'dark':'light'}}catch(e){t='light'}var r=document.documentElement;r.classList.remove('light','dark');" +
  'r.classList.add(t);r.style.colorScheme=t})();';

const NEXT: Record<ThemePreference, ThemePreference> = { light: 'dark', dark: 'system', system: 'light' };

const listeners = new Set<() => void>();
let preference: ThemePreference | null = null;
let stopMediaWatch: (() => void) | null = null;

function readPreference(): ThemePreference {
  try {
    const stored = window.localStorage.getItem(THEME_STORAGE_KEY);
    return stored === 'light' || stored === 'dark' ? stored : 'system';
  } catch {
    return 'light';
  }
}

function writePreference(next: ThemePreference): void {
  try {
    if (next === 'system') window.localStorage.removeItem(THEME_STORAGE_KEY);
    else window.localStorage.setItem(THEME_STORAGE_KEY, next);
  } catch {
    // The choice still holds for this page; it just will not be remembered.
  }
}

function systemPrefersDark(): boolean {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function' && window.matchMedia(DARK_QUERY).matches;
}

function applyTheme(theme: Theme): void {
  const root = document.documentElement;
  root.classList.remove('light', 'dark');
  root.classList.add(theme);
  root.style.colorScheme = theme;
}

function notify(): void {
  for (const listener of [...listeners]) listener();
}

function watchSystemScheme(): void {
  if (stopMediaWatch || typeof window === 'undefined' || typeof window.matchMedia !== 'function') return;
  const query = window.matchMedia(DARK_QUERY);
  const onChange = () => {
    if (getThemePreferenceSnapshot() !== 'system') return;
    applyTheme(getResolvedTheme());
    notify();
  };
  query.addEventListener('change', onChange);
  stopMediaWatch = () => query.removeEventListener('change', onChange);
}

export function getThemePreferenceSnapshot(): ThemePreference {
  if (typeof window === 'undefined') return 'system';
  preference ??= readPreference();
  return preference;
}

/** The theme a preference comes to (the current preference by default). */
export function getResolvedTheme(pref: ThemePreference = getThemePreferenceSnapshot()): Theme {
  if (pref === 'system') return systemPrefersDark() ? 'dark' : 'light';
  return pref;
}

export function getThemeSnapshot(): Theme {
  return typeof window === 'undefined' ? 'light' : getResolvedTheme();
}

export function subscribeTheme(listener: () => void): () => void {
  watchSystemScheme();
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** light → dark → system → light; applied, remembered and announced at once. */
export function cycleThemePreference(): ThemePreference {
  watchSystemScheme();
  const next = NEXT[getThemePreferenceSnapshot()];
  preference = next;
  writePreference(next);
  applyTheme(getResolvedTheme(next));
  notify();
  return next;
}

/** Forgets the remembered preference and the system watch, so both start afresh. */
export function resetThemeCache(): void {
  preference = null;
  stopMediaWatch?.();
  stopMediaWatch = null;
}
