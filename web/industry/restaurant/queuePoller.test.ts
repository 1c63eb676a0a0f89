import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { KITCHEN_POLL_MS, QueuePoller } from './queuePoller';

describe('queue poller', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('fetches at once and every interval, never two at a time, and is silent after stop', async () => {
    const answers: Array<(v: number) => void> = [];
    const fetchList = vi.fn(() => new Promise<number>((resolve) => answers.push(resolve)));
    const onData = vi.fn();
    const poller = new QueuePoller(fetchList, { onData, onError: vi.fn() }, KITCHEN_POLL_MS);
    poller.start();
    expect(fetchList).toHaveBeenCalledTimes(1);
    // The first answer is slow: the next tick waits for it rather than asking again.
    await vi.advanceTimersByTimeAsync(KITCHEN_POLL_MS);
    expect(fetchList).toHaveBeenCalledTimes(1);
    answers[0]?.(1);
    await vi.advanceTimersByTimeAsync(0);
    expect(onData).toHaveBeenLastCalledWith(1, expect.any(Date));
    await vi.advanceTimersByTimeAsync(KITCHEN_POLL_MS);
    expect(fetchList).toHaveBeenCalledTimes(2);
    poller.stop();
    answers[1]?.(2);
    await vi.advanceTimersByTimeAsync(KITCHEN_POLL_MS * 3);
    expect(fetchList).toHaveBeenCalledTimes(2);
    expect(onData).toHaveBeenCalledTimes(1);
  });

  it('reports a failed fetch and goes on polling', async () => {
    let calls = 0;
    const onError = vi.fn();
    const onData = vi.fn();
    const poller = new QueuePoller(() => (++calls === 1 ? Promise.reject(new Error('down')) : Promise.resolve('ok')), { onData, onError }, 30_000);
    poller.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(onError).toHaveBeenCalledWith(new Error('down'));
    await vi.advanceTimersByTimeAsync(30_000);
    expect(onData).toHaveBeenCalledWith('ok', expect.any(Date));
    poller.stop();
  });
});

describe('queue poller refresh', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('a refresh asked while a fetch is out runs once after it, not beside it', async () => {
    const answers: Array<(v: string) => void> = [];
    let out = 0;
    let most = 0;
    const fetchList = vi.fn(() => {
      out += 1;
      most = Math.max(most, out);
      return new Promise<string>((resolve) => answers.push((v) => { out -= 1; resolve(v); }));
    });
    const onData = vi.fn();
    const poller = new QueuePoller(fetchList, { onData, onError: vi.fn() }, KITCHEN_POLL_MS);
    poller.start();
    void poller.refresh();
    void poller.refresh();
    answers[0]?.('before');
    await vi.advanceTimersByTimeAsync(0);
    expect(fetchList).toHaveBeenCalledTimes(2);
    answers[1]?.('after');
    await vi.advanceTimersByTimeAsync(0);
    expect(onData).toHaveBeenLastCalledWith('after', expect.any(Date));
    expect(most).toBe(1);
    poller.stop();
  });
});
