'use client';

import { useCallback, useSyncExternalStore } from 'react';
import { readText, writeText } from '../session/webStorage';

export const SIDEBAR_COLLAPSED_KEY = 'tessaron:sidebar-collapsed';

const listeners = new Set<() => void>();
const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
};
const stored = () => (readText('local', SIDEBAR_COLLAPSED_KEY) === '1' ? '1' : '0');
// While the page set is built there is no storage; the sidebar starts open and unhydrated.
const atBuild = () => 'build';

/** The sidebar's collapsed state, kept in the web view's storage. */
export function useSidebarState(): { collapsed: boolean; hydrated: boolean; setCollapsed(collapsed: boolean): void } {
  const value = useSyncExternalStore(subscribe, stored, atBuild);
  const setCollapsed = useCallback((collapsed: boolean) => {
    writeText('local', SIDEBAR_COLLAPSED_KEY, collapsed ? '1' : '0');
    for (const listener of listeners) listener();
  }, []);
  return { collapsed: value === '1', hydrated: value !== 'build', setCollapsed };
}
