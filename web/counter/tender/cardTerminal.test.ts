import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  TERMINAL_REQUEST_PATH,
  TERMINAL_STATUS_PATH,
  TerminalCollector,
  terminalPaymentRecord,
  type TerminalPost,
} from './cardTerminal';
import { BillTerminalCheckout, billNeedsTerminal } from './terminalCheckout';

const COLLECT = { displayHint: 'Tap card on machine', externalId: 'ext-1', txnDate: '2026-12-16', merchantTxnId: 'm-1', provider: 'bridge' };

/** A machine that answers the request, then the scripted statuses one by one (the last repeats). */
function machine(statuses: Record<string, unknown>[]) {
  const calls: { path: string; body: Record<string, string>; at: number }[] = [];
  let statusCalls = 0;
  const post: TerminalPost = async (path, body) => {
    calls.push({ path, body, at: Date.now() });
    if (path === TERMINAL_REQUEST_PATH) return COLLECT;
    const answer = statuses[Math.min(statusCalls, statuses.length - 1)];
    statusCalls += 1;
    return answer;
  };
  return { post, calls, statusCalls: () => calls.filter((call) => call.path === TERMINAL_STATUS_PATH) };
}

describe('collecting on the card machine', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(0);
  });
  afterEach(() => vi.useRealTimers());

  it('gives up after 36 status requests, 3 s then every 10 s, with the hint cleared', async () => {
    const fake = machine([{ status: 'IN_QUEUE' }]);
    const hints: (string | null)[] = [];
    const collector = new TerminalCollector({ post: fake.post, onHint: (hint) => hints.push(hint) });
    const result = collector.collectPayment(49950n, 'CARD').catch((error: Error) => error);
    await vi.runAllTimersAsync();
    const error = await result;
    expect(error).toMatchObject({ message: 'Payment timed out — check the machine or try again', unfinished: true });
    const times = fake.statusCalls().map((call) => call.at);
    expect(times).toHaveLength(36);
    expect(times[0]).toBe(3_000);
    expect(times.at(-1)).toBe(353_000);
    expect(fake.calls[0]).toMatchObject({ path: TERMINAL_REQUEST_PATH, body: { amountPaise: '49950' } });
    expect(fake.statusCalls()[0]?.body).toEqual({ externalId: 'ext-1', txnDate: '2026-12-16', merchantTxnId: 'm-1' });
    expect(hints.slice(0, 3)).toEqual(['Sending amount to card machine…', 'Tap card on machine', 'Tap card on machine — waiting on machine…']);
    expect(hints.at(-1)).toBeNull();
    expect(collector.collecting).toBe(false);
  });

  it.each([
    [[{ status: 'PENDING' }, { status: 'COMPLETED', paymentMethod: 'CARD', reference: 'R-1' }], { paymentMethod: 'CARD', reference: 'R-1' }],
    [[{ status: 'COMPLETED', paymentMethod: 'UPI', reference: 'U-9' }], { paymentMethod: 'UPI', reference: 'U-9' }],
    [[{ status: 'COMPLETED', reference: 'R-2' }], { paymentMethod: 'CARD', reference: 'R-2' }],
  ])('completes with %j', async (statuses, outcome) => {
    const collector = new TerminalCollector({ post: machine(statuses).post });
    const result = collector.collectPayment(100n, 'CARD');
    await vi.runAllTimersAsync();
    const done = await result;
    expect(done).toMatchObject(outcome);
    expect(terminalPaymentRecord(done)).toEqual({ provider: 'bridge', externalId: 'ext-1', merchantTxnId: 'm-1', reference: outcome.reference });
  });

  it.each([
    [{ status: 'FAILED' }, 'Payment failed'],
    [{ status: 'EXPIRED' }, 'Payment expired'],
    [{ status: 'CANCELLED', message: 'Customer cancelled on machine' }, 'Customer cancelled on machine'],
  ])('fails with %j', async (status, text) => {
    const collector = new TerminalCollector({ post: machine([status]).post });
    const result = collector.collectPayment(100n, 'CARD').catch((error: Error) => error);
    await vi.runAllTimersAsync();
    expect(await result).toMatchObject({ message: text, unfinished: false });
  });

  it('stops before the next status request once the cashier cancels', async () => {
    const fake = machine([{ status: 'IN_QUEUE' }]);
    const collector = new TerminalCollector({ post: fake.post });
    const result = collector.collectPayment(100n, 'UPI').catch((error: Error) => error);
    await vi.advanceTimersByTimeAsync(13_500);
    collector.cancelCollect();
    await vi.runAllTimersAsync();
    expect(await result).toMatchObject({ message: 'Payment collection cancelled' });
    expect(fake.statusCalls()).toHaveLength(2);
  });

  it('refuses a second collection while one runs', async () => {
    const collector = new TerminalCollector({ post: machine([{ status: 'IN_QUEUE' }]).post });
    const first = collector.collectPayment(100n, 'CARD').catch(() => undefined);
    await expect(collector.collectPayment(100n, 'CARD')).rejects.toThrow('already running');
    collector.cancelCollect();
    await vi.runAllTimersAsync();
    await first;
  });
});

describe("a bill's machine payments", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  async function run<T>(promise: Promise<T>): Promise<T> {
    const settled = promise.then(
      (value) => ({ value }),
      (error: unknown) => ({ error }),
    );
    await vi.runAllTimersAsync();
    const result = await settled;
    if ('error' in result) throw result.error;
    return result.value;
  }

  it('charges once for two saves of the same amount and method, again after a change', async () => {
    const fake = machine([{ status: 'COMPLETED', paymentMethod: 'CARD', reference: 'R-1' }]);
    const checkout = new BillTerminalCheckout(new TerminalCollector({ post: fake.post }));
    await run(checkout.collect(49950n, 'CARD'));
    await run(checkout.collect(49950n, 'CARD'));
    expect(fake.calls.filter((call) => call.path === TERMINAL_REQUEST_PATH)).toHaveLength(1);
    await run(checkout.collect(50000n, 'CARD'));
    checkout.forget();
    await run(checkout.collect(50000n, 'CARD'));
    expect(fake.calls.filter((call) => call.path === TERMINAL_REQUEST_PATH)).toHaveLength(3);
  });

  it('asks once about a timed-out collection that was paid on the machine afterwards', async () => {
    const statuses: Record<string, unknown>[] = Array.from({ length: 36 }, () => ({ status: 'IN_QUEUE' }));
    statuses.push({ status: 'COMPLETED', paymentMethod: 'CARD', reference: 'LATE-1' });
    const fake = machine(statuses);
    const checkout = new BillTerminalCheckout(new TerminalCollector({ post: fake.post }));
    await expect(run(checkout.collect(49950n, 'CARD'))).rejects.toThrow('Payment timed out');
    const outcome = await run(checkout.collect(49950n, 'CARD'));
    expect(outcome).toMatchObject({ paymentMethod: 'CARD', reference: 'LATE-1', collect: { externalId: 'ext-1' } });
    expect(fake.calls.filter((call) => call.path === TERMINAL_REQUEST_PATH)).toHaveLength(1);
    expect(fake.statusCalls()).toHaveLength(37);
  });

  it('charges anew when the earlier collection is still unpaid, or for another amount', async () => {
    const fake = machine([{ status: 'IN_QUEUE' }]);
    const checkout = new BillTerminalCheckout(new TerminalCollector({ post: fake.post }));
    const first = checkout.collect(100n, 'UPI');
    checkout.cancel();
    await expect(run(first)).rejects.toThrow('Payment collection cancelled');
    const second = checkout.collect(100n, 'UPI');
    await vi.advanceTimersByTimeAsync(0);
    expect(fake.calls.filter((call) => call.path === TERMINAL_REQUEST_PATH)).toHaveLength(2);
    checkout.cancel();
    await expect(run(second)).rejects.toThrow('cancelled');
  });

  it.each([
    [{ terminalConfigured: true, splitPayment: false, paymentMethod: 'CARD' }, true],
    [{ terminalConfigured: true, splitPayment: false, paymentMethod: 'UPI' }, true],
    [{ terminalConfigured: true, splitPayment: true, paymentMethod: 'CARD' }, false],
    [{ terminalConfigured: true, splitPayment: false, paymentMethod: 'CASH' }, false],
    [{ terminalConfigured: false, splitPayment: false, paymentMethod: 'CARD' }, false],
  ])('needs the machine: %j → %s', (input, needs) => {
    expect(billNeedsTerminal(input)).toBe(needs);
  });
});
