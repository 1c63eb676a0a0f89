'use client';

import { useCallback, useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';

export interface ListboxKeyboardOptions<T> {
  items: readonly T[];
  isDisabled?: (item: T, index: number) => boolean;
  onSelect: (item: T, index: number) => void;
  enabled?: boolean;
  /**
   * The selection also resets when this changes (pass the search text, say).
   * It resets by itself when the number of items changes.
   */
  resetKey?: unknown;
}

export interface ListboxKeyboard {
  /** The active item's index, or -1 when none is active. */
  activeIndex: number;
  setActiveIndex: (index: number) => void;
  clear: () => void;
  onKeyDown: (event: KeyboardEvent) => void;
  /** Props for the element of item `index`: identity for assistive technology and scrolling. */
  getItemProps: (index: number) => {
    id: string;
    role: 'option';
    ref: (node: HTMLElement | null) => void;
    'aria-selected': boolean;
    'data-active': 'true' | undefined;
  };
  /** The id of the active item's element, for `aria-activedescendant`. */
  activeId: string | undefined;
}

interface Selection {
  index: number;
  length: number;
  resetKey: unknown;
}

/**
 * Keyboard selection in a list: Arrow Down and Arrow Up move the active item,
 * wrapping around and skipping disabled items; Enter selects the active item
 * and clears the selection; Escape clears it.
 */
export function useListboxKeyboard<T>({
  items,
  isDisabled,
  onSelect,
  enabled = true,
  resetKey,
}: ListboxKeyboardOptions<T>): ListboxKeyboard {
  const baseId = useId();
  const [selection, setSelection] = useState<Selection>({ index: -1, length: items.length, resetKey });
  // A new list (or a new search) starts without a selection.
  const stale = selection.length !== items.length || !Object.is(selection.resetKey, resetKey);
  if (stale) setSelection({ index: -1, length: items.length, resetKey });
  const activeIndex = stale ? -1 : selection.index;

  const nodes = useRef(new Map<number, HTMLElement>());

  const setActiveIndex = useCallback(
    (index: number) => setSelection({ index, length: items.length, resetKey }),
    [items.length, resetKey],
  );
  const clear = useCallback(() => setActiveIndex(-1), [setActiveIndex]);

  useEffect(() => {
    if (activeIndex < 0) return;
    nodes.current.get(activeIndex)?.scrollIntoView?.({ block: 'nearest' });
  }, [activeIndex]);

  const usable = useCallback(
    (index: number) => {
      const item = items[index];
      return item !== undefined && !(isDisabled?.(item, index) ?? false);
    },
    [items, isDisabled],
  );

  const step = useCallback(
    (from: number, direction: 1 | -1): number => {
      const n = items.length;
      if (n === 0) return -1;
      let index = from < 0 ? (direction === 1 ? -1 : n) : from;
      for (let tries = 0; tries < n; tries += 1) {
        index = (index + direction + n) % n;
        if (usable(index)) return index;
      }
      return -1;
    },
    [items.length, usable],
  );

  const onKeyDown = useCallback(
    (event: KeyboardEvent) => {
      if (!enabled) return;
      switch (event.key) {
        case 'ArrowDown':
        case 'ArrowUp': {
          event.preventDefault();
          const next = step(activeIndex, event.key === 'ArrowDown' ? 1 : -1);
          if (next !== activeIndex) setActiveIndex(next);
          break;
        }
        case 'Enter': {
          if (activeIndex < 0 || !usable(activeIndex)) return;
          event.preventDefault();
          const item = items[activeIndex] as T;
          clear();
          onSelect(item, activeIndex);
          break;
        }
        case 'Escape': {
          if (activeIndex < 0) return;
          event.preventDefault();
          clear();
          break;
        }
        default:
          break;
      }
    },
    [enabled, step, activeIndex, setActiveIndex, usable, items, clear, onSelect],
  );

  const getItemProps = useCallback(
    (index: number) => ({
      id: `${baseId}-option-${index}`,
      role: 'option' as const,
      ref: (node: HTMLElement | null) => {
        if (node) nodes.current.set(index, node);
        else nodes.current.delete(index);
      },
      'aria-selected': index === activeIndex,
      'data-active': index === activeIndex ? ('true' as const) : undefined,
    }),
    [baseId, activeIndex],
  );

  return {
    activeIndex,
    setActiveIndex,
    clear,
    onKeyDown,
    getItemProps,
    activeId: activeIndex >= 0 ? `${baseId}-option-${activeIndex}` : undefined,
  };
}
