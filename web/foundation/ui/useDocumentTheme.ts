'use client';

import { useSyncExternalStore } from 'react';

export type ResolvedTheme = 'light' | 'dark';

function subscribe(onChange: () => void): () => void {
  if (typeof MutationObserver === 'undefined' || typeof document === 'undefined') return () => {};
  const observer = new MutationObserver(onChange);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ['class'] });
  return () => observer.disconnect();
}

function snapshot(): ResolvedTheme {
  return document.documentElement.classList.contains('dark') ? 'dark' : 'light';
}

/** The theme the page root carries right now ("dark" class or not), following every change. */
export function useDocumentTheme(): ResolvedTheme {
  return useSyncExternalStore(subscribe, snapshot, () => 'light');
}
