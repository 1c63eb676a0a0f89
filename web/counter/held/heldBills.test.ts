import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClientError } from '@/foundation/api';
import type { CartLine } from '@/counter/cart';
import { formatHoldBillMaxLabel } from '@/counter/settings';
import {
  applyResumedHold,
  canHold,
  createHeldBillsController,
  forgetHoldReminders,
  holdCountdown,
  holdPreviewName,
  holdsFooter,
  moreLinesLabel,
  summarizeHold,
  type HeldBill,
  type HeldFetch,
  type MergeCarts,
  type ResumeTarget,
} from '.';

const NOW = Date.parse('2026-12-16T10:00:00.000Z');
const line = (id: string, name: string, qty = 1, priceRupees = 10): CartLine => ({ id, name, qty, priceRupees });

function heldBill(holdNumber: number, extra: Partial<HeldBill> = {}): HeldBill {
  return {
    id: `hold-${holdNumber}`,
    holdNumber,
    customerId: null,
    customerName: null,
    customerPhone: null,
    customerGstin: null,
    salesBoyName: null,
    cartJson: [line('a', 'Soap')],
    pricingJson: {},
    createdAt: new Date(NOW - 60_000).toISOString(),
    expiresAt: new Date(NOW + 30 * 60_000).toISOString(),
    ...extra,
  };
}

function setup(answers: Partial<Record<'GET' | 'POST' | 'PATCH', (body: Record<string, unknown>) => unknown>>) {
  const notices: string[] = [];
  const lists: number[][] = [];
  const calls: { method: string; body: Record<string, unknown> }[] = [];
  const fetch = (async (_path: string, init?: RequestInit) => {
    const method = (init?.method ?? 'GET') as 'GET' | 'POST' | 'PATCH';
    const body = JSON.parse(String(init?.body ?? '{}')) as Record<string, unknown>;
    calls.push({ method, body });
    const answer = answers[method];
    if (!answer) throw new Error('not answered');
    return answer(body);
  }) as HeldFetch;
  const controller = createHeldBillsController({
    fetch,
    now: () => Date.now(),
    holdBillMaxMinutes: () => 30,
    notify: (title, description) => notices.push(description ? `${title} / ${description}` : title),
    onChange: (state) => lists.push(state.holds.map((h) => h.holdNumber)),
  });
  return { controller, notices, lists, calls };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  forgetHoldReminders();
});
afterEach(() => vi.useRealTimers());

describe('holding a bill', () => {
  it('shows the next number at once and then the number the cloud gave', async () => {
    let listed = [heldBill(7), heldBill(3)];
    let resolvePost: (value: unknown) => void = () => undefined;
    const { controller, notices, lists, calls } = setup({
      GET: () => listed,
      POST: () => new Promise((resolve) => (resolvePost = resolve)),
    });
    await controller.refresh();
    const held = controller.hold({
      cart: [line('a', 'Soap')],
      customerGstin: ' 08aabcr1234m1z5 ',
      salesBoyName: '  Mohan ',
      choices: { discountMode: 'percent', discountPercent: '5' },
    });
    expect(controller.state().holds[0]).toMatchObject({ holdNumber: 8, expiresAt: new Date(NOW + 30 * 60_000).toISOString() });
    expect(controller.state().holds[0]?.id).toBe(`optimistic-${NOW}`);
    expect(controller.state().holdPending).toBe(true);
    const twelve = heldBill(12);
    listed = [twelve, ...listed];
    resolvePost(twelve);
    expect(await held).toEqual(twelve);
    expect(lists).toContainEqual([12, 7, 3]);
    expect(notices).toEqual(['Hold #12 / Resume from Pause (history) in the header when ready.']);
    expect(calls.find((c) => c.method === 'POST')?.body).toMatchObject({ customerGstin: '08AABCR1234M1Z5', salesBoyName: 'Mohan' });
  });

  it('puts the list back when the cloud refuses, and shows its text', async () => {
    const { controller, notices, lists } = setup({ GET: () => [heldBill(3)], POST: () => Promise.reject(new TypeError('Failed to fetch')) });
    await controller.refresh();
    expect(await controller.hold({ cart: [line('a', 'Soap')], choices: {} })).toBeNull();
    expect(lists).toEqual([[3], [4, 3], [3], [3]]);
    expect(notices).toEqual(['Failed to hold bill']);

    const refusing = setup({ POST: () => Promise.reject(new ApiClientError(503, 'OFFLINE', 'This action needs internet. Reconnect to continue.')) });
    await refusing.controller.hold({ cart: [line('a', 'Soap')], choices: {} });
    expect(refusing.notices).toEqual(['This action needs internet. Reconnect to continue.']);
  });

  it('holds nothing of an empty bill', async () => {
    const { controller, notices, calls } = setup({});
    expect(await controller.hold({ cart: [], choices: {} })).toBeNull();
    expect(notices).toEqual(['Nothing on the bill to hold']);
    expect(calls).toHaveLength(0);
  });

  it('is offered only for a bill with lines in one branch that is no edit', () => {
    expect(canHold({ cart: [line('a', 'Soap')], singleBranch: true, editing: false })).toBe(true);
    expect(canHold({ cart: [], singleBranch: true, editing: false })).toBe(false);
    expect(canHold({ cart: [line('a', 'Soap')], singleBranch: false, editing: false })).toBe(false);
    expect(canHold({ cart: [line('a', 'Soap')], singleBranch: true, editing: true })).toBe(false);
  });
});

describe('resuming and discarding', () => {
  // Same item at the same price adds up; other lines are appended with new identifiers.
  const merge: MergeCarts = (cart, lines) => {
    const out = cart.map((l) => ({ ...l }));
    for (const incoming of lines) {
      const same = out.find((l) => l.name === incoming.name && l.priceRupees === incoming.priceRupees);
      if (same) same.qty += incoming.qty;
      else out.push({ ...incoming, id: `new-${out.length}` });
    }
    return out;
  };
  const target: ResumeTarget = {
    cart: [line('x', 'Rice', 1, 50)],
    customerId: null,
    customerName: '',
    customerPhone: '',
    customerGstin: '',
    salesBoyName: '',
    discountMode: 'rupees',
    discountRupees: '',
    discountPercent: '',
    taxRate: '',
    selectedOfferId: null,
    offerSelectionSettled: false,
  };

  it('merges the held lines and restores the held choices', async () => {
    const hold = heldBill(5, {
      cartJson: [line('h', 'Rice', 2, 50)],
      customerName: 'Asha Rao',
      customerPhone: '9812345678',
      pricingJson: { discountMode: 'percent', discountPercent: 10, taxRatePercent: '5', selectedOfferId: 'offer-1', offerSelectionSettled: true },
    });
    const { controller } = setup({ GET: () => [hold], PATCH: (body) => (body.action === 'resume' ? hold : null) });
    await controller.refresh();
    const resumed = await controller.resume(hold.id);
    expect(controller.state().holds).toEqual([]);
    const next = applyResumedHold(target, resumed!, merge);
    expect(next.cart).toEqual([line('x', 'Rice', 3, 50)]);
    expect(next).toMatchObject({
      customerName: 'Asha Rao',
      customerPhone: '9812345678',
      discountMode: 'percent',
      discountPercent: '10',
      taxRate: '5',
      selectedOfferId: 'offer-1',
      offerSelectionSettled: true,
    });
  });

  it('a hold another counter took cannot be resumed again', async () => {
    const { controller, notices } = setup({ GET: () => [], PATCH: () => Promise.reject(new ApiClientError(404, 'NOT_FOUND', 'Held bill not found')) });
    expect(await controller.resume('hold-5')).toBeNull();
    expect(notices).toEqual(['Failed to resume held bill']);
  });

  it('discards at once and puts the hold back when the cloud refuses', async () => {
    const { controller, notices, lists } = setup({ GET: () => [heldBill(2), heldBill(1)], PATCH: () => Promise.reject(new Error('offline')) });
    await controller.refresh();
    expect(await controller.discard('hold-2')).toBe(false);
    expect(lists).toEqual([[2, 1], [1], [2, 1]]);
    expect(notices).toEqual(['Failed to cancel held bill']);
  });
});

describe('the hold history', () => {
  it('summarises a hold and names what the card leaves out', () => {
    const cart = [line('1', 'A', 2, 10), line('2', 'B'), line('3', 'C'), line('4', 'D'), line('5', 'E'), { ...line('6', 'Old', 1, 15), lineRole: 'EXCHANGE_IN' }];
    const summary = summarizeHold({ cartJson: cart }, false);
    expect(summary).toMatchObject({ lineCount: 5, itemQty: 6, totalRupees: 45, moreLineCount: 2 });
    expect(summary.previewLines).toHaveLength(3);
    expect(summarizeHold({ cartJson: cart }, true).previewLines).toHaveLength(1);
    expect(moreLinesLabel(5, 2)).toBe('+3 more lines on this bill');
    expect(moreLinesLabel(2, 1)).toBe('+1 more line on this bill');
  });

  it('cleans and cuts preview names', () => {
    expect(holdPreviewName('  Basmati\u0007 `Gold`\n rice ')).toBe("Basmati 'Gold' rice");
    expect(holdPreviewName('')).toBe('Item');
    const long = holdPreviewName('x'.repeat(80));
    expect(long).toBe(`${'x'.repeat(55)}…`);
    expect(Array.from(long)).toHaveLength(56);
  });

  it('counts down, urgent under five minutes, and reads "Reminder" once past', () => {
    const expires = new Date(NOW + 4 * 60_000 + 5_000).toISOString();
    expect(holdCountdown(expires, NOW)).toEqual({ label: '4:05 left', urgent: true });
    expect(holdCountdown(expires, NOW - 60_000)).toEqual({ label: '5:05 left', urgent: false });
    expect(holdCountdown(expires, NOW + 5 * 60_000)).toEqual({ label: 'Reminder', urgent: true });
    expect(holdsFooter(formatHoldBillMaxLabel(90))).toBe('Newest hold # on top · reminder after 1.5h · holds stay until you resume or discard');
  });

  it('reminds of a hold past its time once per page session', async () => {
    const hold = heldBill(4, { expiresAt: new Date(NOW + 1_000).toISOString() });
    const { controller, notices } = setup({ GET: () => [hold] });
    await controller.refresh();
    expect(notices).toEqual([]);
    vi.advanceTimersByTime(60_000);
    await controller.refresh();
    await controller.refresh();
    expect(notices).toEqual(['Hold #4 reminder / This hold is still saved — resume or discard when you are ready.']);
    const again = setup({ GET: () => [hold] });
    await again.controller.refresh();
    expect(again.notices).toEqual([]);
  });
});
