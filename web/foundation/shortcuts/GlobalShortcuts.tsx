'use client';

import { useEffect, useRef, useState } from 'react';
import { useShopPath } from '../shell/useShopPath';
import { resolveShopHref } from '../shell/shopRoutes';
import { createShortcutHandler, type PendingSequence } from './shortcutHandler';
import { useShortcutPreferencesStore } from './shortcutPreferences';
import { useShortcutsDialogStore } from './shortcutsDialogStore';
import { useOpenRoute } from './useOpenRoute';

export interface GlobalShortcutsProps {
  isShop: boolean;
  /** Opens a page; the frame passes its guarded navigation so unsaved edits are not lost. */
  navigate?: (href: string) => void;
}

/** The window's one key handler for the "everywhere" and "go to" shortcuts, and its overlay. */
export function GlobalShortcuts({ isShop, navigate }: GlobalShortcutsProps) {
  const openRoute = useOpenRoute();
  const { branchKey } = useShopPath();
  const [pending, setPending] = useState<PendingSequence | null>(null);
  // The handler lives as long as the frame; it reads what changes through this ref.
  const latest = useRef({ isShop, branchKey, open: navigate ?? openRoute });
  useEffect(() => {
    latest.current = { isShop, branchKey, open: navigate ?? openRoute };
  });

  useEffect(() => {
    const handler = createShortcutHandler({
      getState: () => {
        const { enabled, recordingId, customKeys } = useShortcutPreferencesStore.getState();
        return { enabled, recordingId, customKeys, isShop: latest.current.isShop };
      },
      openCheatSheet: () => useShortcutsDialogStore.getState().setOpen(true),
      open: (href) => latest.current.open(resolveShopHref(href, latest.current.branchKey)),
      onPendingChange: setPending,
    });
    const listener = (event: KeyboardEvent) => handler.onKeyDown(event);
    window.addEventListener('keydown', listener);
    return () => {
      window.removeEventListener('keydown', listener);
      handler.dispose();
    };
  }, []);

  if (!pending) return null;
  return (
    <div
      role="status"
      aria-live="polite"
      className="pointer-events-none fixed bottom-6 left-1/2 z-[90] w-[min(22rem,calc(100%-2rem))] -translate-x-1/2 rounded-lg border bg-background p-4 shadow-xl"
      data-testid="shortcut-sequence-overlay"
    >
      <p className="text-sm">
        <span className="font-medium">Go to…</span>{' '}
        <kbd className="rounded border bg-muted px-1.5 py-0.5 font-mono text-xs">{pending.key}</kbd>{' '}
        <span className="text-muted-foreground">then pick:</span>
      </p>
      <ul className="mt-2 grid grid-cols-2 gap-x-4 gap-y-1 text-sm">
        {pending.choices.map((choice) => (
          <li key={choice.href} className="flex items-center gap-2">
            <kbd className="min-w-[1.5rem] rounded border bg-muted px-1.5 py-0.5 text-center font-mono text-xs">{choice.key}</kbd>
            <span>{choice.shortLabel}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}
