import { isTypingTarget, type KeyPress } from '@/foundation/shortcuts';
import type { BillingView } from './billingView';

export type CounterShortcut =
  | 'leave_scan'
  | 'save_bill'
  | 'clear_scan'
  | 'focus_scan'
  | 'hold_bill'
  | 'clear_cart'
  | 'full_invoice'
  | 'pay_card'
  | 'pay_cash'
  | 'pay_upi'
  | 'save_no_print'
  | 'payment_cash'
  | 'payment_upi'
  | 'payment_card'
  | 'payment_bank';

/** Keys that work outside text fields, or from the scan box when they type nothing. */
const BILLING_KEYS: readonly CounterShortcut[] = [
  'focus_scan',
  'hold_bill',
  'clear_cart',
  'full_invoice',
  'pay_card',
  'pay_cash',
  'pay_upi',
  'save_no_print',
  'payment_cash',
  'payment_upi',
  'payment_card',
  'payment_bank',
];
const COUNTER_ONLY: ReadonlySet<CounterShortcut> = new Set(['clear_cart', 'full_invoice']);
const NEEDS_LINES: ReadonlySet<CounterShortcut> = new Set(['save_bill', 'pay_card', 'pay_cash', 'pay_upi', 'save_no_print']);
const SELECTS_METHOD: ReadonlySet<CounterShortcut> = new Set(['payment_cash', 'payment_upi', 'payment_card', 'payment_bank']);

export interface CounterShortcutContext {
  /** The key is this shortcut as the user has it, with shortcuts on. */
  matches: (event: KeyPress, id: string) => boolean;
  scanInput: EventTarget | null;
  view: BillingView;
  splitPayment: boolean;
  cartEmpty: boolean;
  /** A kitchen ticket is printing: the counter's keys wait. */
  kitchenTicketPrinting: boolean;
}

export interface CounterKeyEvent extends KeyPress {
  target: EventTarget | null;
}

const isPlainCharacter = (event: KeyPress) => event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey;

/** The counter shortcut a key press stands for on this page, or null when the key is the page's own. */
export function counterShortcutOf(event: CounterKeyEvent, context: CounterShortcutContext): CounterShortcut | null {
  if (context.kitchenTicketPrinting) return null;
  const fromScan = context.scanInput !== null && event.target === context.scanInput;
  if (fromScan && context.matches(event, 'leave_scan')) return 'leave_scan';
  const typing = isTypingTarget(event.target);
  const modified = Boolean(event.ctrlKey || event.metaKey || event.altKey);
  const fromScanNotTyping = fromScan && !isPlainCharacter(event);
  const first = (ids: readonly CounterShortcut[]) => ids.find((id) => context.matches(event, id)) ?? null;

  let found: CounterShortcut | null = null;
  if (!typing || event.key === 'Escape' || modified || fromScanNotTyping) found = first(['save_bill', 'clear_scan']);
  if (found === null && (!typing || fromScanNotTyping)) found = first(BILLING_KEYS);
  if (found === null) return null;
  if (COUNTER_ONLY.has(found) && context.view !== 'counter') return null;
  if (NEEDS_LINES.has(found) && context.cartEmpty) return null;
  if (SELECTS_METHOD.has(found) && context.splitPayment) return null;
  return found;
}
