'use client';

import { useCallback, useRef, useState } from 'react';

export const STOCK_STEP_FAILED = 'Could not update stock';

interface Queue {
  tail: Promise<void>;
  /** The quantity the last queued step leads to. */
  target: number;
  waiting: number;
  failed: boolean;
}

export interface StockSteps {
  /** The quantity to show: the latest step's while steps are on their way. */
  quantityOf: (itemId: string, stored: number) => number;
  step: (itemId: string, stored: number, delta: 1 | -1) => void;
}

/**
 * Steps of "+" and "−": each counts from the latest value, one still being sent included, and
 * the steps of one row go out one after the other, so two quick clicks raise the stock by two.
 * After a refusal the row's remaining steps are dropped and the list is read again.
 */
export function useStockSteps(
  send: (itemId: string, quantity: number) => Promise<unknown>,
  onSettled: () => Promise<unknown>,
  onFailed: (error: unknown) => void,
): StockSteps {
  const queues = useRef(new Map<string, Queue>());
  const [shown, setShown] = useState<ReadonlyMap<string, number>>(new Map());

  const show = useCallback((itemId: string, quantity: number | null) => {
    setShown((old) => {
      const next = new Map(old);
      if (quantity === null) next.delete(itemId);
      else next.set(itemId, quantity);
      return next;
    });
  }, []);

  const step = useCallback(
    (itemId: string, stored: number, delta: 1 | -1) => {
      let queue = queues.current.get(itemId);
      const base = queue ? queue.target : stored;
      const target = Math.max(0, base + delta);
      if (target === base) return;
      if (!queue) {
        queue = { tail: Promise.resolve(), target, waiting: 0, failed: false };
        queues.current.set(itemId, queue);
      }
      const q = queue;
      q.target = target;
      q.waiting += 1;
      show(itemId, target);
      q.tail = q.tail
        .then(async () => {
          if (!q.failed) await send(itemId, target);
        })
        .catch((error: unknown) => {
          q.failed = true;
          onFailed(error);
        })
        .then(async () => {
          q.waiting -= 1;
          if (q.waiting > 0) return;
          // The shown value stays until the list holds the stored one, so nothing flickers back.
          await onSettled();
          if (q.waiting > 0) return;
          queues.current.delete(itemId);
          show(itemId, null);
        });
    },
    [send, onSettled, onFailed, show],
  );

  const quantityOf = useCallback((itemId: string, stored: number) => shown.get(itemId) ?? stored, [shown]);
  return { quantityOf, step };
}
