// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { eventMatchesKeys, resolveShortcutKeysById } from '@/foundation/shortcuts';
import { counterShortcutOf, type CounterShortcutContext } from './counterShortcuts';

const scan = document.createElement('input');
const field = document.createElement('input');
const body = document.body;

function context(overrides: Partial<CounterShortcutContext> = {}): CounterShortcutContext {
  return {
    matches: (event, id) => eventMatchesKeys(event, resolveShortcutKeysById(id, {}).keys),
    scanInput: scan,
    view: 'counter',
    splitPayment: false,
    cartEmpty: false,
    kitchenTicketPrinting: false,
    ...overrides,
  };
}

const key = (k: string, target: EventTarget, mods: { ctrlKey?: boolean } = {}) => ({
  key: k,
  target,
  ctrlKey: mods.ctrlKey ?? false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
});

describe('which counter key a press is', () => {
  it.each([
    { name: 'F9 outside fields pays cash', event: key('F9', body), expected: 'pay_cash' },
    { name: 'F9 from the scan box pays cash', event: key('F9', scan), expected: 'pay_cash' },
    { name: 'F9 typed in another field is that field’s', event: key('F9', field), expected: null },
    { name: '"2" outside fields picks UPI', event: key('2', body), expected: 'payment_upi' },
    { name: '"2" in the scan box is text', event: key('2', scan), expected: null },
    { name: '"4" outside fields picks bank transfer', event: key('4', body), expected: 'payment_bank' },
    { name: 'End in the scan box leaves it', event: key('End', scan), expected: 'leave_scan' },
    { name: 'Ctrl+S in any field saves', event: key('s', field, { ctrlKey: true }), expected: 'save_bill' },
    { name: 'Escape in a field clears the scan text', event: key('Escape', field), expected: 'clear_scan' },
    { name: 'F4 clears the cart in the counter view', event: key('F4', body), expected: 'clear_cart' },
    { name: 'F4 does nothing in the full view', event: key('F4', body), context: { view: 'full' as const }, expected: null },
    { name: 'F6 does nothing in the full view', event: key('F6', body), context: { view: 'full' as const }, expected: null },
    { name: 'F9 with an empty cart does nothing', event: key('F9', body), context: { cartEmpty: true }, expected: null },
    { name: 'F2 works with an empty cart', event: key('F2', body), context: { cartEmpty: true }, expected: 'focus_scan' },
    { name: '"1" while split is on does nothing', event: key('1', body), context: { splitPayment: true }, expected: null },
    { name: 'nothing while a kitchen ticket prints', event: key('F9', body), context: { kitchenTicketPrinting: true }, expected: null },
    {
      name: 'the user’s own key for cash',
      event: key('F12', body),
      context: { matches: (e: { key: string }, id: string) => (id === 'pay_cash' ? e.key === 'F12' : false) },
      expected: 'pay_cash',
    },
  ])('$name', ({ event, context: overrides, expected }) => {
    expect(counterShortcutOf(event, context(overrides))).toBe(expected);
  });
});
