import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CartLine } from '@/counter/cart';
import { HeldBillsPanel, summarizeHold, type HeldBill } from '.';

const NOW = new Date('2026-12-16T10:00:00.000Z').getTime();
const line = (id: string, name: string, qty = 1): CartLine => ({ id, name, qty, priceRupees: 10 });

function hold(holdNumber: number, minutesLeft: number, cart: CartLine[]): HeldBill {
  return {
    id: `hold-${holdNumber}`,
    holdNumber,
    customerId: null,
    customerName: holdNumber === 2 ? 'Asha Rao' : null,
    customerPhone: holdNumber === 2 ? '9812345678' : null,
    customerGstin: null,
    salesBoyName: null,
    cartJson: cart,
    pricingJson: {},
    createdAt: new Date(NOW - 60_000).toISOString(),
    expiresAt: new Date(NOW + minutesLeft * 60_000).toISOString(),
  };
}

afterEach(() => vi.useRealTimers());

describe('HeldBillsPanel', () => {
  it('lists the holds newest first with a countdown that ticks inside each card', () => {
    vi.useFakeTimers();
    vi.setSystemTime(NOW);
    const holds = [hold(2, 4 + 5 / 60, [line('a', 'Soap', 2), line('b', 'Oil'), line('c', 'Rice')]), hold(1, 0.01, [line('d', 'Tea')])];
    const summaries = holds.map((h) => ({ hold: h, summary: summarizeHold(h, true) }));
    const onResume = vi.fn();
    render(<HeldBillsPanel summaries={summaries} holdPending={false} holdBillMaxLabel="30 min" onResume={onResume} onDiscard={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'Held bills (2)' }));
    expect(screen.getByText('On hold')).toBeTruthy();
    expect(screen.getByText('2 bills · 5 items total · ~₹50')).toBeTruthy();
    const cards = screen.getAllByTestId('held-bill-card');
    expect(within(cards[0]!).getByText('Hold #2')).toBeTruthy();
    expect(within(cards[0]!).getByText('Soap ×2')).toBeTruthy();
    expect(within(cards[0]!).getByText('+2 more lines on this bill')).toBeTruthy();
    expect(within(cards[1]!).getByText('Walk-in')).toBeTruthy();
    expect(within(cards[0]!).getByTestId('hold-countdown').textContent).toBe('4:05 left');
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    expect(within(cards[0]!).getByTestId('hold-countdown').textContent).toBe('4:04 left');
    expect(within(cards[1]!).getByTestId('hold-countdown').textContent).toBe('Reminder');
    fireEvent.click(within(cards[0]!).getByRole('button', { name: 'Resume' }));
    expect(onResume).toHaveBeenCalledWith(holds[0]);
    expect(screen.getByText('Newest hold # on top · reminder after 30 min · holds stay until you resume or discard')).toBeTruthy();
  });

  it('says so when nothing is held', () => {
    render(<HeldBillsPanel summaries={[]} holdPending={false} holdBillMaxLabel="1.5h" onResume={() => undefined} onDiscard={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'Held bills — use Hold beside Checkout' }));
    expect(screen.getByText('No holds — tap Hold at checkout.')).toBeTruthy();
  });
});
