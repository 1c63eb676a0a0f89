import { isApiClientError } from '@/foundation/api';
import type { CartLine } from '@/counter/cart';
import { planExchangeLink, sendExchangeLink, type SendExchangeOptions } from './exchangeLink';
import type { ExchangeLinkPlan } from './exchangePlan';

/** Exchange records of saved bills whose sending failed, per organisation, sent again when the counter opens. */
export function waitingExchangeLinksKey(orgId: string): string {
  return `kx-exchange-links:${orgId}`;
}

type ReadyPlan = Extract<ExchangeLinkPlan, { status: 'ready' }>;

function storage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

function readWaiting(orgId: string): ReadyPlan[] {
  try {
    const parsed: unknown = JSON.parse(storage()?.getItem(waitingExchangeLinksKey(orgId)) ?? '[]');
    return Array.isArray(parsed) ? (parsed as ReadyPlan[]).filter((plan) => plan && plan.status === 'ready') : [];
  } catch {
    return [];
  }
}

function writeWaiting(orgId: string, plans: readonly ReadyPlan[]): void {
  try {
    if (plans.length === 0) storage()?.removeItem(waitingExchangeLinksKey(orgId));
    else storage()?.setItem(waitingExchangeLinksKey(orgId), JSON.stringify(plans));
  } catch {
    // A full or blocked storage: the bill itself is saved; nothing more can be kept here.
  }
}

/** The cloud answered and said no: sending it again would be refused again. */
function refused(error: unknown): boolean {
  return isApiClientError(error) && error.status >= 400 && error.status < 500 && error.status !== 408 && error.status !== 429;
}

const planKey = (plan: ReadyPlan): string => plan.returnRequest?.clientId ?? plan.goodwillRequest?.clientId ?? '';

export interface SavedExchangeSale {
  sale: { id: string; _pendingSync?: unknown };
  body: { clientId?: string; paymentMethod: string };
  cart: readonly CartLine[];
  staff?: { id: string; name: string } | null;
}

/**
 * Records the exchange of a new bill just saved: the return against the original bill and the
 * goodwill record, under identifiers derived from the bill's. A bill the device stored holds
 * both already (the return is answered from it, the goodwill record is the device's to send).
 * One that cannot be sent now waits on this computer and is sent again when the counter opens.
 */
export async function recordSavedExchange(orgId: string, saved: SavedExchangeSale, options: Pick<SendExchangeOptions, 'fetch'> = {}): Promise<{ status: 'none' | 'sent' | 'waiting' } | { status: 'refused'; message: string }> {
  const clientId = saved.body.clientId;
  if (!clientId) return { status: 'none' };
  const plan = planExchangeLink({ saleId: saved.sale.id, clientId, paymentMethod: saved.body.paymentMethod, cart: saved.cart, staff: saved.staff ?? null });
  if (plan.status === 'refused') return plan;
  if (plan.status !== 'ready') return { status: 'none' };
  const deviceHoldsGoodwill = saved.sale._pendingSync === true;
  const sendable: ReadyPlan = deviceHoldsGoodwill ? { ...plan, goodwillRequest: null } : plan;
  try {
    await sendExchangeLink(sendable, { ...options, deviceHoldsGoodwill });
    return { status: 'sent' };
  } catch (error) {
    if (refused(error)) return { status: 'refused', message: (error as Error).message };
    writeWaiting(orgId, [...readWaiting(orgId).filter((waiting) => planKey(waiting) !== planKey(sendable)), sendable]);
    return { status: 'waiting' };
  }
}

/** Sends the waiting exchange records again; those that fail keep waiting. Answers how many were sent. */
export async function resendWaitingExchanges(orgId: string, options: Pick<SendExchangeOptions, 'fetch'> = {}): Promise<number> {
  const waiting = readWaiting(orgId);
  if (waiting.length === 0) return 0;
  const left: ReadyPlan[] = [];
  for (const plan of waiting) {
    try {
      await sendExchangeLink(plan, options);
    } catch (error) {
      if (!refused(error)) left.push(plan);
    }
  }
  writeWaiting(orgId, left);
  return waiting.length - left.length;
}
