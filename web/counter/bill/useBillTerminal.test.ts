// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { initialTenderState, type TenderState } from '@/counter/tender';
import { useBillTerminal } from './useBillTerminal';

const MACHINE = { enabled: true, provider: 'generic_bridge', bridgeUrl: 'https://127.0.0.1:9/bridge' };

function terminalFor(terminalConfig: unknown, tender: TenderState, post = vi.fn()) {
  return renderHook(() => useBillTerminal({ terminalConfig, tender: () => tender, tenderDueRupees: () => 120, changeKeys: [], post }));
}

describe('a direct request to collect on the card machine', () => {
  const cash = initialTenderState(true);
  const card: TenderState = { ...cash, paymentMethod: 'CARD' };
  it.each([
    ['no machine configured', { enabled: false, provider: 'none' }, card, 'Configure a card machine in Invoice Settings first'],
    ['a machine with its bridge missing', { enabled: true, provider: 'generic_bridge' }, card, 'Configure a card machine in Invoice Settings first'],
    ['a cash bill', MACHINE, cash, 'Select Card or UPI to collect on the machine'],
    ['an udhaar bill', MACHINE, { ...cash, paymentMethod: 'CREDIT' }, 'Select Card or UPI to collect on the machine'],
    ['a cash + card split', MACHINE, { ...card, splitPayment: true }, 'Select Card or UPI to collect on the machine'],
  ] as const)('is refused for %s and never reaches the machine', async (_case, config, tender, text) => {
    const post = vi.fn();
    const { result } = terminalFor(config, tender, post);
    let answer: unknown;
    await act(async () => {
      answer = await result.current.collectNow();
    });
    expect(answer).toEqual({ ok: false, message: text });
    expect(post).not.toHaveBeenCalled();
    // The save's own step simply passes such a bill by.
    await expect(result.current.collectCard()).resolves.toBeNull();
  });

  it('collects a UPI bill on a configured machine and answers with the method the machine took', async () => {
    const post = vi.fn(async (path: string) =>
      path.endsWith('/request')
        ? { displayHint: 'Tap or scan', externalId: 'x1', txnDate: '2026-12-16', merchantTxnId: 'm1', provider: 'generic_bridge' }
        : { status: 'COMPLETED', paymentMethod: 'UPI', reference: 'R-9' },
    );
    vi.useFakeTimers();
    try {
      const { result } = terminalFor(MACHINE, { ...cash, paymentMethod: 'UPI' }, post);
      let answer: unknown;
      await act(async () => {
        const pending = result.current.collectNow();
        await vi.advanceTimersByTimeAsync(3_000);
        answer = await pending;
      });
      expect(answer).toMatchObject({ ok: true, paymentMethod: 'UPI', terminalPayment: { reference: 'R-9', externalId: 'x1' } });
      expect(post).toHaveBeenNthCalledWith(1, '/api/v1/shop/payment-terminal/request', { amountPaise: '12000' });
    } finally {
      vi.useRealTimers();
    }
  });

  it.each(['Load failed', 'Failed to fetch'])('says the machine needs internet when the cloud is out of reach (%s)', async (engineText) => {
    const post = vi.fn(async () => {
      throw new TypeError(engineText);
    });
    const { result } = terminalFor(MACHINE, card, post);
    let answer: unknown;
    await act(async () => {
      answer = await result.current.collectNow();
    });
    expect(answer).toEqual({ ok: false, message: 'This action needs internet. Reconnect to continue.' });
  });
});
