'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import { isNetworkFailure, NEEDS_INTERNET_MESSAGE } from '@/foundation/api';
import { rupeesToPaise } from '@/foundation/money';
import { isTerminalConfigured } from '@/counter/settings';
import {
  BillTerminalCheckout,
  billNeedsTerminal,
  TERMINAL_FAILED_FALLBACK_TEXT,
  terminalRequestRefusal,
  TerminalCollector,
  terminalPaymentRecord,
  type TenderState,
  type TerminalCollectorOptions,
} from '@/counter/tender';
import type { CardCollection } from '@/counter/submit';

export interface BillTerminal {
  /** A card machine is configured for this shop. */
  configured: boolean;
  /** The machine is collecting now. */
  collecting: boolean;
  /** The machine's own line while it collects. */
  hint: string | null;
  cancel: () => void;
  /** The saver's card step: null when the bill does not go through the machine. */
  collectCard: () => Promise<CardCollection | null>;
  /**
   * Collects the bill's due on the machine now, whatever the save would do: refused with its
   * text when no machine is configured or the bill is not paid by card or UPI.
   */
  collectNow: () => Promise<CardCollection>;
}

export interface UseBillTerminalOptions {
  terminalConfig: unknown;
  /** The tender as the save reads it. */
  tender: () => TenderState;
  tenderDueRupees: () => number;
  /** Whatever changes the bill's amount or method: a remembered collection is dropped on any change. */
  changeKeys: readonly unknown[];
  /** The machine's requests; the cloud by default. */
  post?: TerminalCollectorOptions['post'];
}

/** The card machine of the bill on the counter: collects a Card or UPI bill before it is saved. */
export function useBillTerminal({ terminalConfig, tender, tenderDueRupees, changeKeys, post }: UseBillTerminalOptions): BillTerminal {
  const configured = isTerminalConfigured(terminalConfig);
  const [collecting, setCollecting] = useState(false);
  const [hint, setHint] = useState<string | null>(null);
  const checkoutRef = useRef<BillTerminalCheckout | null>(null);
  const checkout = () => {
    checkoutRef.current ??= new BillTerminalCheckout(new TerminalCollector({ onHint: setHint, ...(post ? { post } : {}) }));
    return checkoutRef.current;
  };

  useEffect(() => {
    checkoutRef.current?.forget();
    // The keys are the bill's amount and method as listed by the caller.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, changeKeys);

  const needOf = () => {
    const current = tender();
    return { terminalConfigured: configured, splitPayment: current.splitPayment, paymentMethod: current.paymentMethod };
  };
  const collect = async (input: ReturnType<typeof needOf>, due: number): Promise<CardCollection> => {
    if (!billNeedsTerminal(input)) return { ok: false, message: terminalRequestRefusal(input) ?? TERMINAL_FAILED_FALLBACK_TEXT };
    setCollecting(true);
    try {
      const outcome = await checkout().collect(rupeesToPaise(due), input.paymentMethod);
      return { ok: true, terminalPayment: { ...terminalPaymentRecord(outcome) }, paymentMethod: outcome.paymentMethod };
    } catch (error) {
      // The machine is reached through the cloud: with the cloud out of reach the engine's own
      // wording ("Load failed", "Failed to fetch") would tell the cashier nothing.
      if (isNetworkFailure(error)) return { ok: false, message: NEEDS_INTERNET_MESSAGE };
      return { ok: false, message: error instanceof Error && error.message ? error.message : TERMINAL_FAILED_FALLBACK_TEXT };
    } finally {
      setCollecting(false);
    }
  };
  const collectCard = async (): Promise<CardCollection | null> => {
    const input = needOf();
    const due = tenderDueRupees();
    return billNeedsTerminal(input) && due > 0 ? collect(input, due) : null;
  };
  const collectNow = async (): Promise<CardCollection> => collect(needOf(), tenderDueRupees());
  const cancel = useCallback(() => checkoutRef.current?.cancel(), []);

  return { configured, collecting, hint, cancel, collectCard, collectNow };
}
