import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useStockSteps } from './useStockSteps';

function deferred() {
  let resolve!: () => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<void>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

describe('stock steps', () => {
  it('counts a second quick "+" from the first, sends them in turn and never below 0', async () => {
    const sent: { quantity: number; answer: ReturnType<typeof deferred> }[] = [];
    const send = vi.fn((_id: string, quantity: number) => {
      const answer = deferred();
      sent.push({ quantity, answer });
      return answer.promise;
    });
    const settled = vi.fn(() => Promise.resolve());
    const { result } = renderHook(() => useStockSteps(send, settled, () => {}));
    act(() => result.current.step('dal', 5, 1));
    act(() => result.current.step('dal', 5, 1));
    expect(result.current.quantityOf('dal', 5)).toBe(7);
    await act(async () => {});
    expect(sent.map((s) => s.quantity)).toEqual([6]);
    await act(async () => sent[0]?.answer.resolve());
    expect(sent.map((s) => s.quantity)).toEqual([6, 7]);
    await act(async () => sent[1]?.answer.resolve());
    expect(settled).toHaveBeenCalledTimes(1);
    expect(result.current.quantityOf('dal', 7)).toBe(7);

    act(() => result.current.step('oil', 0, -1));
    expect(send).toHaveBeenCalledTimes(2);
  });

  it('drops the queued steps of a row after a refusal and reports it once', async () => {
    const failed = vi.fn();
    const send = vi.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValue({});
    const { result } = renderHook(() => useStockSteps(send, () => Promise.resolve(), failed));
    act(() => result.current.step('dal', 5, 1));
    act(() => result.current.step('dal', 5, 1));
    await act(async () => {});
    await act(async () => {});
    expect(send).toHaveBeenCalledTimes(1);
    expect(failed).toHaveBeenCalledTimes(1);
    expect(result.current.quantityOf('dal', 5)).toBe(5);
  });
});
