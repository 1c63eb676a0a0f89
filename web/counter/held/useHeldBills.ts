'use client';

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useToast } from '@/foundation/ui';
import type { CartLine } from '@/counter/cart';
import { formatHoldBillMaxLabel } from '@/counter/settings';
import {
  createHeldBillsController,
  HELD_BILLS_REFRESH_MS,
  type HeldBillsController,
  type HeldBillsState,
  type HeldFetch,
  type HoldDraft,
} from './heldBillsController';
import type { HeldBill } from './heldBill';
import { summarizeHold, type HoldSummary } from './holdSummary';

/** Hold is offered for a bill with lines, in one branch, that is not an edit of a saved bill. */
export function canHold(input: { cart: readonly CartLine[]; singleBranch: boolean; editing: boolean }): boolean {
  return input.cart.length > 0 && input.singleBranch && !input.editing;
}

export interface UseHeldBillsOptions {
  holdBillMaxMinutes: number;
  /** False while the counter is not shown: no list is read. */
  enabled?: boolean;
  fetch?: HeldFetch;
}

export interface UseHeldBills extends HeldBillsState {
  summaries: { hold: HeldBill; summary: HoldSummary }[];
  holdBillMaxLabel: string;
  hold: (draft: HoldDraft) => Promise<HeldBill | null>;
  resume: (id: string) => Promise<HeldBill | null>;
  discard: (id: string) => Promise<boolean>;
  refresh: () => Promise<void>;
}

/** The counter's holds for its header: the list re-read every minute while the counter is open. */
export function useHeldBills(options: UseHeldBillsOptions): UseHeldBills {
  const { toast } = useToast();
  const [state, setState] = useState<HeldBillsState>({ holds: [], holdPending: false });
  const minutesRef = useRef(options.holdBillMaxMinutes);
  const controllerRef = useRef<HeldBillsController | null>(null);
  useEffect(() => {
    minutesRef.current = options.holdBillMaxMinutes;
  });
  const controller = useCallback((): HeldBillsController => {
    controllerRef.current ??= createHeldBillsController({
      holdBillMaxMinutes: () => minutesRef.current,
      notify: (title, description, tone) =>
        toast({
          title,
          ...(description ? { description } : {}),
          ...(tone === 'error' ? { variant: 'destructive' as const } : tone === 'success' ? { variant: 'success' as const } : {}),
        }),
      onChange: setState,
      ...(options.fetch ? { fetch: options.fetch } : {}),
    });
    return controllerRef.current;
  }, [toast, options.fetch]);

  const enabled = options.enabled !== false;
  useEffect(() => {
    if (!enabled) return undefined;
    void controller().refresh();
    const timer = setInterval(() => void controller().refresh(), HELD_BILLS_REFRESH_MS);
    return () => clearInterval(timer);
  }, [enabled, controller]);

  const summaries = useMemo(() => {
    const several = state.holds.length > 1;
    return [...state.holds]
      .sort((a, b) => b.holdNumber - a.holdNumber)
      .map((hold) => ({ hold, summary: summarizeHold(hold, several) }));
  }, [state.holds]);

  return {
    ...state,
    summaries,
    holdBillMaxLabel: formatHoldBillMaxLabel(options.holdBillMaxMinutes),
    hold: useCallback((draft: HoldDraft) => controller().hold(draft), [controller]),
    resume: useCallback((id: string) => controller().resume(id), [controller]),
    discard: useCallback((id: string) => controller().discard(id), [controller]),
    refresh: useCallback(() => controller().refresh(), [controller]),
  };
}
