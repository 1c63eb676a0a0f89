/**
 * The invoice settings page's rules without the page: its tabs, the bill-number choice in both
 * directions, the checks before saving and the order of the save, and the card machine's keys,
 * which are never shown and go back as the mask unless retyped.
 */
import { normalizeGstin, isValidGstin, GSTIN_HINT, validateEmailOptional, validatePhoneOptional } from '@/foundation/fields';
import type { BillNumberScheme, ContinuousReset } from '../settings/billNumberSettings';
import { clampHoldBillMinutes } from '../settings/checkoutSettings';
import { SECRET_PLACEHOLDER } from '../settings/paymentTerminal';
import type { ShopInvoiceKind } from '../settings/invoiceKind';

export type InvoiceSettingsTabId = 'checkout' | 'shop' | 'receipt' | 'printing' | 'numbering' | 'payments' | 'upi' | 'whatsapp';

export const InvoiceSettingsTabs: readonly { id: InvoiceSettingsTabId; label: string; shortLabel: string }[] = [
  { id: 'checkout', label: 'Invoice & checkout', shortLabel: 'Checkout' },
  { id: 'shop', label: 'Shop details', shortLabel: 'Shop' },
  { id: 'receipt', label: 'Receipt layout', shortLabel: 'Receipt' },
  { id: 'printing', label: 'Printing', shortLabel: 'Print' },
  { id: 'numbering', label: 'Bill numbering', shortLabel: 'Numbers' },
  { id: 'payments', label: 'Card machine', shortLabel: 'Card' },
  { id: 'upi', label: 'UPI ID', shortLabel: 'UPI' },
  { id: 'whatsapp', label: 'WhatsApp', shortLabel: 'WhatsApp' },
];

export const BILLER_INVOICE_SETTINGS_TABS: readonly InvoiceSettingsTabId[] = ['printing', 'upi', 'payments'];

export type InvoiceSettingsAccess = 'owner' | 'billing-setup' | 'none';

/**
 * The tabs a view shows, in the page's order; the card machine is hidden for wholesale. The head
 * of the active branch also sees the bill numbering, where the retail series is theirs to move.
 */
export function visibleInvoiceSettingsTabs(access: InvoiceSettingsAccess, wholesale: boolean, headsActiveBranch = false) {
  return InvoiceSettingsTabs.filter(
    (tab) =>
      (access === 'owner' || BILLER_INVOICE_SETTINGS_TABS.includes(tab.id) || (headsActiveBranch && tab.id === 'numbering')) &&
      !(wholesale && tab.id === 'payments'),
  );
}

export function resolveInvoiceSettingsAccess(canManageOrg: boolean, canConfigureDirectPrinters: boolean, headsActiveBranch = false): InvoiceSettingsAccess {
  if (canManageOrg) return 'owner';
  return canConfigureDirectPrinters || headsActiveBranch ? 'billing-setup' : 'none';
}

/** Whether this login's staff record heads the branch the page works in ("All branches" has no head). */
export function headsBranch(branches: readonly { id: string; headStaffId?: string | null }[], activeBranchId: string | null, staffId: string | null): boolean {
  if (!staffId) return false;
  return branches.some((b) => b.id === activeBranchId && b.headStaffId === staffId);
}

/** Who may move a series' next number: the owner, and for the retail series the active branch's head. */
export function mayMoveBillCounter(kind: ShopInvoiceKind, owner: boolean, headsActiveBranch: boolean): boolean {
  return owner || (kind === 'RETAIL' && headsActiveBranch);
}

// ---- Bill numbering --------------------------------------------------------------------------

export type NumberingScheme = 'continuous' | 'daily' | 'custom';

export interface NumberingChoice {
  scheme: NumberingScheme;
  reset: ContinuousReset;
}

/** The stored form of the page's choice. */
export function storedNumbering(choice: NumberingChoice): { billNumberScheme: BillNumberScheme; continuousReset: ContinuousReset } {
  if (choice.scheme === 'daily') return { billNumberScheme: 'daily', continuousReset: 'never' };
  if (choice.scheme === 'custom') return { billNumberScheme: 'custom', continuousReset: 'never' };
  return choice.reset === 'fiscal_year'
    ? { billNumberScheme: 'fy', continuousReset: 'fiscal_year' }
    : { billNumberScheme: 'continuous', continuousReset: 'never' };
}

/** The page's choice of a stored scheme and reset; nothing stored is the yearly series. */
export function numberingChoiceOf(scheme: unknown, reset: unknown): NumberingChoice {
  if (scheme === 'daily' || scheme === 'custom') return { scheme, reset: 'never' };
  if (scheme === 'continuous') return { scheme: 'continuous', reset: reset === 'never' ? 'never' : 'fiscal_year' };
  return { scheme: 'continuous', reset: 'fiscal_year' };
}

/** Choosing the continuous series from another scheme starts with the yearly reset. */
export function chooseScheme(current: NumberingChoice, scheme: NumberingScheme): NumberingChoice {
  if (scheme === current.scheme) return current;
  return { scheme, reset: scheme === 'continuous' ? 'fiscal_year' : current.reset };
}

/** The typed next number: a whole number from 1, or the problem. */
export function readNextNumber(text: string): { value: number } | { problem: string } {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed) || Number(trimmed) < 1 || !Number.isSafeInteger(Number(trimmed))) {
    return { problem: 'Enter a whole number of 1 or more' };
  }
  return { value: Number(trimmed) };
}

// ---- Saving ----------------------------------------------------------------------------------

export interface ShopDetailsInput {
  kind: ShopInvoiceKind;
  phone: string;
  email: string;
  gstin: string;
  registration: string;
}

/** The first reason the owner's save cannot go ahead, or null. */
export function invoiceSaveProblem(input: ShopDetailsInput): string | null {
  const phone = validatePhoneOptional(input.phone);
  if (phone) return phone;
  const email = validateEmailOptional(input.email);
  if (email) return email;
  if (input.kind !== 'TAX') return null;
  const gstin = normalizeGstin(input.gstin);
  if (gstin === '') {
    const registered = input.registration === 'regular' || input.registration === 'composition';
    return registered ? 'Enter your 15-character GSTIN for Regular or Composition registration' : null;
  }
  if (gstin.length !== 15) return `GSTIN must be exactly 15 characters (you entered ${gstin.length})`;
  if (!isValidGstin(gstin)) return `Enter a valid GSTIN — check format and last character (${GSTIN_HINT})`;
  return null;
}

/** A key of the card machine as saved: the newly typed one, else the mask when one is stored. */
export function terminalKeyForSave(typed: string, stored: boolean): string | undefined {
  const key = typed.trim();
  if (key !== '') return key;
  return stored ? SECRET_PLACEHOLDER : undefined;
}

/** What the key field shows: never the key itself. */
export function terminalKeyShown(typed: string, stored: boolean): string {
  return typed !== '' ? typed : stored ? SECRET_PLACEHOLDER : '';
}

export interface OwnerSaveSteps {
  problem: string | null;
  /** The checkout rules, sent first; null when the checkout tab was not changed. */
  checkout: (() => Promise<unknown>) | null;
  settings: () => Promise<unknown>;
}

/** The owner's save: the checks, then the checkout rules, then the settings. */
export async function runOwnerSave(steps: OwnerSaveSteps): Promise<{ ok: true } | { ok: false; message: string }> {
  if (steps.problem) return { ok: false, message: steps.problem };
  if (steps.checkout) {
    try {
      await steps.checkout();
    } catch {
      return { ok: false, message: 'Could not save checkout settings' };
    }
  }
  try {
    await steps.settings();
  } catch {
    return { ok: false, message: 'Failed to save invoice settings' };
  }
  return { ok: true };
}

/** The hold time as the checkout PATCH carries it. */
export function holdMinutesForSave(text: string): number {
  return clampHoldBillMinutes(text.trim() === '' ? undefined : Number(text));
}

export function savedMessage(tab: InvoiceSettingsTabId, kind: ShopInvoiceKind): string {
  if (tab === 'checkout') return 'Invoice & checkout settings saved';
  return kind === 'RETAIL' ? 'Retail invoice settings saved' : 'Tax invoice settings saved';
}

export const PRINTERS_SAVED_ON_DEVICE = 'Printer settings saved on this device';
