'use client';

import { useSyncExternalStore } from 'react';
import { cn } from '../ui/cn';
import { isSequenceKeys } from './keyNames';

const noSubscription = () => () => undefined;

/** Apple keyboards (the user agent names a Mac, iPhone or iPad). */
export function isAppleDevice(userAgent: string): boolean {
  return /mac|iphone|ipad/i.test(userAgent);
}

function appleSnapshot(): boolean {
  return typeof navigator !== 'undefined' && isAppleDevice(navigator.userAgent ?? '');
}

/** The key names to draw: on Apple keyboards the Apple variant when there is one, and ⌘ for Ctrl. */
export function displayedKeys(keys: readonly string[], macKeys: readonly string[] | undefined, apple: boolean): string[] {
  if (!apple) return [...keys];
  return (macKeys ?? keys).map((name) => (name.toLowerCase() === 'ctrl' ? '⌘' : name));
}

export interface ShortcutKeysProps {
  keys: readonly string[];
  macKeys?: readonly string[];
  className?: string;
}

/** A key combination drawn as key caps ("Ctrl" "K"; "G" then "D"). */
export function ShortcutKeys({ keys, macKeys, className }: ShortcutKeysProps) {
  const apple = useSyncExternalStore(noSubscription, appleSnapshot, () => false);
  const shown = displayedKeys(keys, macKeys, apple);
  const sequence = isSequenceKeys(keys);
  return (
    <span className={cn('inline-flex flex-wrap items-center gap-1', className)}>
      {shown.map((name, index) => (
        <span key={`${name}-${index}`} className="inline-flex items-center gap-1">
          {index > 0 ? (
            <span className="text-xs text-muted-foreground" aria-hidden>
              {sequence ? 'then' : '+'}
            </span>
          ) : null}
          <kbd className="min-w-[1.5rem] rounded border bg-muted px-1.5 py-0.5 text-center font-mono text-xs font-medium text-foreground shadow-sm">
            {name}
          </kbd>
        </span>
      ))}
    </span>
  );
}
