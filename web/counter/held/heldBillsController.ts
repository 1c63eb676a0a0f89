import { apiFetch, type ApiRequestInit } from '@/foundation/api';
import { failureTextOf } from '@/counter/submit';
import { normalizeGstin } from '@/foundation/fields';
import type { CartLine } from '@/counter/cart';
import { clampHoldBillMinutes } from '@/counter/settings';
import { parseHeldBill, parseHeldBillList, type HeldBill, type HeldBillChoices } from './heldBill';

export const HELD_BILLS_PATH = '/api/v1/shop/held-bills';
export const HELD_BILLS_REFRESH_MS = 60_000;

export const HOLD_TEXTS = {
  nothingToHold: 'Nothing on the bill to hold',
  holdFailed: 'Failed to hold bill',
  resumeFailed: 'Failed to resume held bill',
  cancelFailed: 'Failed to cancel held bill',
  resumeConfirm: 'This will add the held items to your current bill. Continue?',
  heldHint: 'Resume from Pause (history) in the header when ready.',
  reminderHint: 'This hold is still saved — resume or discard when you are ready.',
} as const;

export const heldTitle = (holdNumber: number) => `Hold #${holdNumber}`;
export const reminderTitle = (holdNumber: number) => `Hold #${holdNumber} reminder`;

/** The bill being parked, as the counter holds it. */
export interface HoldDraft {
  cart: readonly CartLine[];
  customerId?: string | null;
  customerName?: string | null;
  customerPhone?: string | null;
  customerGstin?: string | null;
  salesBoyName?: string | null;
  choices: HeldBillChoices;
  /** The customer fields' check of a save: its text, or null. */
  customerFieldsError?: string | null;
}

export type HeldFetch = <T>(path: string, init?: ApiRequestInit) => Promise<T>;

export interface HeldBillsDeps {
  fetch?: HeldFetch;
  now?: () => number;
  holdBillMaxMinutes: () => number;
  notify: (title: string, description: string | null, tone: 'success' | 'error' | 'info') => void;
  onChange: (state: HeldBillsState) => void;
}

export interface HeldBillsState {
  holds: HeldBill[];
  holdPending: boolean;
}

/** Holds whose reminder was shown: once per page session, whatever list later comes. */
const remindedThisSession = new Set<string>();

/** Forgets the reminders shown (a test's fresh page). */
export function forgetHoldReminders(): void {
  remindedThisSession.clear();
}


function trimmedOrNull(value: string | null | undefined): string | null {
  const text = (value ?? '').trim();
  return text === '' ? null : text;
}

export interface HeldBillsController {
  state: () => HeldBillsState;
  refresh: () => Promise<void>;
  /** Parks the bill; answers the stored hold, or null when it was not held. */
  hold: (draft: HoldDraft) => Promise<HeldBill | null>;
  /** Takes a hold off the list for the counter; null when another counter already took it. */
  resume: (id: string) => Promise<HeldBill | null>;
  discard: (id: string) => Promise<boolean>;
  /** Shows the reminder of every hold past its time not yet reminded. */
  remindDue: () => void;
}

/**
 * The counter's holds: parked and discarded at once on screen (and put back when the cloud
 * refuses), resumed only through the cloud, so two counters never bill one hold twice.
 */
export function createHeldBillsController(deps: HeldBillsDeps): HeldBillsController {
  const fetch = deps.fetch ?? apiFetch;
  const now = deps.now ?? Date.now;
  let state: HeldBillsState = { holds: [], holdPending: false };

  const remindDue = () => {
    for (const hold of state.holds) {
      if (hold.id.startsWith('optimistic-') || remindedThisSession.has(hold.id)) continue;
      const at = Date.parse(hold.expiresAt);
      if (Number.isNaN(at) || at > now()) continue;
      remindedThisSession.add(hold.id);
      deps.notify(reminderTitle(hold.holdNumber), HOLD_TEXTS.reminderHint, 'info');
    }
  };
  const set = (next: Partial<HeldBillsState>) => {
    const listChanged = next.holds !== undefined && next.holds !== state.holds;
    state = { ...state, ...next };
    deps.onChange(state);
    if (listChanged) remindDue();
  };

  const refresh = async () => {
    try {
      set({ holds: parseHeldBillList(await fetch<unknown>(HELD_BILLS_PATH)) });
    } catch {
      // The list stays as it was; offline the holds wait for the connection.
    }
  };

  const hold = async (draft: HoldDraft): Promise<HeldBill | null> => {
    if (draft.cart.length === 0) {
      deps.notify(HOLD_TEXTS.nothingToHold, null, 'error');
      return null;
    }
    if (draft.customerFieldsError) {
      deps.notify(draft.customerFieldsError, null, 'error');
      return null;
    }
    const before = state.holds;
    const at = now();
    const provisional: HeldBill = {
      id: `optimistic-${at}`,
      holdNumber: before.reduce((max, h) => Math.max(max, h.holdNumber), 0) + 1,
      customerId: trimmedOrNull(draft.customerId),
      customerName: trimmedOrNull(draft.customerName),
      customerPhone: trimmedOrNull(draft.customerPhone),
      customerGstin: normalizeGstin(draft.customerGstin) || null,
      salesBoyName: trimmedOrNull(draft.salesBoyName),
      cartJson: [...draft.cart],
      pricingJson: draft.choices,
      createdAt: new Date(at).toISOString(),
      expiresAt: new Date(at + clampHoldBillMinutes(deps.holdBillMaxMinutes()) * 60_000).toISOString(),
    };
    set({ holds: [provisional, ...before], holdPending: true });
    const body = {
      customerId: provisional.customerId,
      customerName: provisional.customerName,
      customerPhone: provisional.customerPhone,
      customerGstin: provisional.customerGstin,
      salesBoyName: provisional.salesBoyName,
      cartJson: provisional.cartJson,
      pricingJson: provisional.pricingJson,
    };
    let stored: HeldBill | null = null;
    try {
      stored = parseHeldBill(await fetch<unknown>(HELD_BILLS_PATH, { method: 'POST', body: JSON.stringify(body) }));
      if (!stored) throw new Error(HOLD_TEXTS.holdFailed);
      const kept = stored;
      set({ holds: state.holds.map((h) => (h.id === provisional.id ? kept : h)), holdPending: false });
      deps.notify(heldTitle(kept.holdNumber), HOLD_TEXTS.heldHint, 'success');
    } catch (error) {
      set({ holds: state.holds.filter((h) => h.id !== provisional.id), holdPending: false });
      deps.notify(failureTextOf(error, HOLD_TEXTS.holdFailed), null, 'error');
    }
    await refresh();
    return stored;
  };

  const resume = async (id: string): Promise<HeldBill | null> => {
    try {
      const answer = parseHeldBill(
        await fetch<unknown>(HELD_BILLS_PATH, { method: 'PATCH', body: JSON.stringify({ action: 'resume', heldBillId: id }) }),
      );
      if (!answer) throw new Error(HOLD_TEXTS.resumeFailed);
      set({ holds: state.holds.filter((h) => h.id !== id) });
      return answer;
    } catch {
      deps.notify(HOLD_TEXTS.resumeFailed, null, 'error');
      await refresh();
      return null;
    }
  };

  const discard = async (id: string): Promise<boolean> => {
    const before = state.holds;
    set({ holds: before.filter((h) => h.id !== id) });
    try {
      await fetch<unknown>(HELD_BILLS_PATH, { method: 'PATCH', body: JSON.stringify({ action: 'cancel', heldBillId: id }) });
      return true;
    } catch {
      set({ holds: before });
      deps.notify(HOLD_TEXTS.cancelFailed, null, 'error');
      return false;
    }
  };

  return { state: () => state, refresh, hold, resume, discard, remindDue };
}
