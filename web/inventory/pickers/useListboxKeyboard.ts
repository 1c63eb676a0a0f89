'use client';

import { useCallback, useState, type KeyboardEvent } from 'react';

export interface ListboxKeyboardOptions<T> {
  items: readonly T[];
  /** Rows that are listed but cannot be chosen (out of stock). */
  isDisabled?: (item: T) => boolean;
  onPick: (item: T) => void;
}

export interface ListboxKeyboard {
  /** The highlighted row, -1 for none. */
  active: number;
  setActive: (index: number) => void;
  onKeyDown: (event: KeyboardEvent) => void;
}

/**
 * Arrow keys move among the rows that can be chosen; Enter takes the highlighted row, or the
 * only row that can be chosen. The highlight is dropped whenever the list changes.
 */
export function useListboxKeyboard<T>({ items, isDisabled, onPick }: ListboxKeyboardOptions<T>): ListboxKeyboard {
  const [highlight, setHighlight] = useState<{ items: readonly T[]; index: number }>({ items, index: -1 });
  const active = highlight.items === items ? highlight.index : -1;
  const setActive = useCallback((index: number) => setHighlight({ items, index }), [items]);
  const enabled = useCallback((i: number) => i >= 0 && i < items.length && !isDisabled?.(items[i] as T), [items, isDisabled]);

  const onKeyDown = useCallback(
    (event: KeyboardEvent) => {
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        const step = event.key === 'ArrowDown' ? 1 : -1;
        for (let i = active + step, n = 0; n < items.length; i += step, n += 1) {
          const index = (i + items.length) % items.length;
          if (enabled(index)) {
            setActive(index);
            return;
          }
        }
        return;
      }
      if (event.key !== 'Enter') return;
      event.preventDefault();
      if (enabled(active)) {
        onPick(items[active] as T);
        return;
      }
      const choosable = items.filter((_, i) => enabled(i));
      if (choosable.length === 1) onPick(choosable[0] as T);
    },
    [active, enabled, items, onPick, setActive],
  );
  return { active, setActive, onKeyDown };
}
