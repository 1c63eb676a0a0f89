'use client';

import { useCallback, useRef, useState } from 'react';

export const STOCK_STEP_FAILED = 'Could not update stock';
const SETTLED_HOLD_MS = 30_000;
const SETTLED_REFRESH_MS = [2_000, 6_000];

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
  const settled = useRef(new Map<string, { value: number; until: number }>());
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
      const held = settled.current.get(itemId);
      const base = queue ? queue.target : held && held.until >= Date.now() && held.value !== stored ? held.value : stored;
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
          // A device that records the step first and sends it later answers before the cloud
          // holds it: the step's value is kept a while, and the list is read again meanwhile.
          if (!q.failed) settled.current.set(itemId, { value: target, until: Date.now() + SETTLED_HOLD_MS });
          show(itemId, null);
          for (const ms of SETTLED_REFRESH_MS) setTimeout(() => void onSettled(), ms);
        });
    },
    [send, onSettled, onFailed, show],
  );

  const quantityOf = useCallback(
    (itemId: string, stored: number) => {
      const live = shown.get(itemId);
      if (live !== undefined) return live;
      const last = settled.current.get(itemId);
      if (!last || last.value === stored || last.until < Date.now()) return stored;
      return last.value;
    },
    [shown],
  );
  return { quantityOf, step };
}
