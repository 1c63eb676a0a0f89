import { parseDecimalText, round2, toWholePaise } from '@/foundation/money';

/** A customer's udhaar account; its identifier is the `creditId` of the calls. */
export interface CreditAccount {
  id: string;
  customerName: string;
  phone: string | null;
  /** Outstanding amount, whole paise as a decimal text. */
  balancePaise: string;
  /** Every credit purchase so far, whole paise as a decimal text (the list leaves it out). */
  totalPurchasesPaise?: string;
}

/** One line of an account's ledger. */
export interface CreditEntry {
  id: string;
  /** The entry kind as the cloud reports it, shown as it is. */
  type: string;
  amountPaise: string;
  balanceAfterPaise: string;
  notes: string | null;
  shopSale: { id?: string; billNumber?: string | null } | null;
  createdBy: { name?: string | null } | null;
  createdAt: string;
}

export interface OutstandingSale {
  id: string;
  billNumber: string | null;
  paidAmountPaise: string;
  totalPaise: string;
  paymentStatus: string;
}

export interface CreditLedger {
  credit: CreditAccount;
  entries: CreditEntry[];
  outstandingSales: OutstandingSale[];
}

export interface PaymentReminderSettings {
  enabled: boolean;
  minBalanceRupees: number;
  daysBetweenReminders: number;
  idleDaysBeforeReminder: number;
}

export interface PaymentReminderAnswer {
  settings: PaymentReminderSettings;
  dueCount: number;
  dueTotalPaise: string;
}

export const UDHAAR_TEXTS = {
  subtitle: 'Customer credit ledger (udhaar)',
  nameRequired: 'Customer name is required',
  addFailed: 'Failed to add customer',
  adjustRequired: 'Enter a non-zero adjustment amount',
  adjustFailed: 'Failed to adjust balance',
  paymentRequired: 'Enter payment amount',
  paymentFailed: 'Failed to record payment',
  loadFailed: 'Failed to load ledger',
  loading: 'Loading customers...',
  emptyTitle: 'No customers yet',
  emptyText: 'Add a customer above to start tracking their udhaar balance.',
  notFound: 'Customer not found',
  ledgerFailed: 'Could not load ledger',
  noEntries: 'No ledger entries yet.',
  /** A payment recorded on this PC that the cloud has not applied yet. */
  waitingForCloud: 'Recorded on this PC · waiting to sync',
  remindersNote: 'Daily alerts list customers due for a reminder. You send WhatsApp messages manually from each ledger.',
} as const;

function paise(text: string | undefined | null): bigint {
  try {
    return toWholePaise(text ?? '0');
  } catch {
    return 0n;
  }
}

/** What the customer has paid so far: purchases less what is still owed. */
export function creditTotalPaidPaise(account: Pick<CreditAccount, 'balancePaise' | 'totalPurchasesPaise'>): bigint {
  return paise(account.totalPurchasesPaise) - paise(account.balancePaise);
}

export function creditBalancePaise(account: Pick<CreditAccount, 'balancePaise'>): bigint {
  return paise(account.balancePaise);
}

/** A typed rupee amount rounded half up to the paisa; null when it is no finite number. */
export function typedRupees(text: string): number | null {
  const value = parseDecimalText(text);
  if (value === null || !value.isFinite()) return null;
  return round2(value);
}

/** Only the digits of a typed phone, at most ten. */
export function phoneDigits(text: string): string {
  return text.replace(/\D/g, '').slice(0, 10);
}

export type Checked<T> = { ok: true; body: T } | { ok: false; problem: string };

export function newCreditAccountBody(
  name: string,
  phone: string,
  opening: string,
): Checked<{ customerName: string; phone: string | null; balanceRupees: number }> {
  const customerName = name.trim();
  if (customerName.length < 2) return { ok: false, problem: UDHAAR_TEXTS.nameRequired };
  const digits = phoneDigits(phone);
  const balance = opening.trim() === '' ? 0 : typedRupees(opening);
  if (balance === null || balance < 0) return { ok: false, problem: 'Enter a valid opening balance' };
  return { ok: true, body: { customerName, phone: digits === '' ? null : digits, balanceRupees: balance } };
}

export function adjustmentBody(creditId: string, typed: string): Checked<{ creditId: string; deltaRupees: number }> {
  const delta = typedRupees(typed);
  if (delta === null || delta === 0) return { ok: false, problem: UDHAAR_TEXTS.adjustRequired };
  return { ok: true, body: { creditId, deltaRupees: delta } };
}

export function paymentBody(
  creditId: string,
  typed: string,
  clientId: string,
): Checked<{ clientId: string; creditId: string; amountRupees: number }> {
  const amount = typedRupees(typed);
  if (amount === null || amount <= 0) return { ok: false, problem: UDHAAR_TEXTS.paymentRequired };
  return { ok: true, body: { clientId, creditId, amountRupees: amount } };
}

export type ReminderNumberField = 'minBalanceRupees' | 'daysBetweenReminders' | 'idleDaysBeforeReminder';

const REMINDER_RANGES: Readonly<Record<ReminderNumberField, [number, number]>> = {
  minBalanceRupees: [0, Number.MAX_SAFE_INTEGER],
  daysBetweenReminders: [1, 90],
  idleDaysBeforeReminder: [0, 90],
};

/**
 * The one-field body a reminder number left on blur sends, or null: nothing when the typed text
 * is no finite number, lies outside the field's range, or equals what is stored.
 */
export function reminderSettingPatch(
  field: ReminderNumberField,
  typed: string,
  stored: number | null | undefined,
): Partial<Record<ReminderNumberField, number>> | null {
  if (typed.trim() === '') return null;
  const value = Number(typed.trim());
  if (!Number.isFinite(value)) return null;
  const [lo, hi] = REMINDER_RANGES[field];
  if (value < lo || value > hi) return null;
  const next = field === 'minBalanceRupees' ? round2(value) : Math.round(value);
  if (stored !== null && stored !== undefined && Number(stored) === next) return null;
  return { [field]: next };
}

/** The due line of the reminders card, or null when nobody is due. */
export function reminderDueText(dueCount: number, dueTotal: string): string | null {
  return dueCount > 0 ? `${dueCount} due now (${dueTotal} total).` : null;
}

/** The bill of a ledger line, else its notes, else "—". */
export function entryReference(entry: Pick<CreditEntry, 'shopSale' | 'notes'>): string {
  const bill = entry.shopSale?.billNumber?.trim();
  if (bill) return bill;
  const notes = entry.notes?.trim();
  return notes ? notes : '—';
}

export function outstandingBillLabel(sale: Pick<OutstandingSale, 'billNumber' | 'id'>): string {
  return sale.billNumber?.trim() || sale.id.slice(0, 8);
}

/** "Remind" is offered only while something is owed. */
export function canRemind(account: Pick<CreditAccount, 'balancePaise'>): boolean {
  return creditBalancePaise(account) > 0n;
}
