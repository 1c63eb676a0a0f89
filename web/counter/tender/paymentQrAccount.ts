import { isValidUpiVpa, shouldShowUpiQrOnInvoice } from '@/counter/payment';

export interface UpiAccountOption {
  id: string;
  label: string;
  vpa: string;
}

/** The account whose QR prints on the bill, as the cloud resolves it (or the branch's stand-in). */
export interface PaymentQrAccount {
  id: string | null;
  vpa: string | null;
  payeeName: string | null;
  label: string | null;
  defaultShowUpiQrOnInvoice: boolean | null;
  upiQrLabel: string | null;
  source: string | null;
  options: UpiAccountOption[];
}

export interface PaymentQrBranch {
  id: string;
  name: string;
  defaultUpiVpa?: string | null;
  defaultShowUpiQrOnInvoice?: boolean;
}

function text(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : null;
}

function record(value: unknown): Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

export function readPaymentQrAccount(answer: unknown): PaymentQrAccount {
  const data = record(answer);
  const options = Array.isArray(data.options) ? data.options : [];
  return {
    id: text(data.id),
    vpa: text(data.vpa),
    payeeName: text(data.payeeName),
    label: text(data.label),
    defaultShowUpiQrOnInvoice: typeof data.defaultShowUpiQrOnInvoice === 'boolean' ? data.defaultShowUpiQrOnInvoice : null,
    upiQrLabel: text(data.upiQrLabel),
    source: text(data.source),
    options: options.flatMap((entry) => {
      const option = record(entry);
      const id = text(option.id);
      const vpa = text(option.vpa);
      return id && vpa ? [{ id, vpa, label: text(option.label) ?? vpa }] : [];
    }),
  };
}

/** The resolved account when it has an address, else the branch's own valid address, else the answer as it is. */
export function resolvePaymentQrAccount(resolved: PaymentQrAccount | null, branch: PaymentQrBranch | null): PaymentQrAccount | null {
  if (resolved?.vpa) return resolved;
  const branchVpa = text(branch?.defaultUpiVpa);
  if (branch && branchVpa && isValidUpiVpa(branchVpa)) {
    return {
      id: `branch:${branch.id}`,
      vpa: branchVpa,
      payeeName: branch.name,
      label: null,
      defaultShowUpiQrOnInvoice: branch.defaultShowUpiQrOnInvoice !== false,
      upiQrLabel: resolved?.upiQrLabel ?? null,
      source: 'branch',
      options: [],
    };
  }
  return resolved;
}

export function paymentQrShown(account: PaymentQrAccount | null): boolean {
  if (!account) return false;
  return shouldShowUpiQrOnInvoice({ vpa: account.vpa, branchAllowsQr: account.defaultShowUpiQrOnInvoice !== false });
}

/** "Payment QR UPI account": a staff member's accounts to choose from, when there are several and the QR shows. */
export function paymentQrChoices(account: PaymentQrAccount | null): UpiAccountOption[] {
  if (!account || account.source !== 'staff' || account.options.length < 2 || !paymentQrShown(account)) return [];
  return account.options;
}

export function paymentQrChoiceLabel(option: UpiAccountOption): string {
  return `${option.label} — ${option.vpa}`;
}

export interface PaymentQrBillFields {
  showUpiQrOnInvoice?: boolean;
  checkoutStaffUpiId?: string;
}

/** What the bill carries of its payment QR: nothing when no account is known. */
export function paymentQrBillFields(account: PaymentQrAccount | null, chosenOptionId: string | null): PaymentQrBillFields {
  if (!account) return {};
  const fields: PaymentQrBillFields = { showUpiQrOnInvoice: paymentQrShown(account) && !!account.vpa };
  const choices = paymentQrChoices(account);
  if (chosenOptionId && choices.some((option) => option.id === chosenOptionId)) fields.checkoutStaffUpiId = chosenOptionId;
  return fields;
}

export function staffUpiPath(input: { staffId?: string | null; branchId?: string | null; staffUpiId?: string | null }): string {
  const query = new URLSearchParams({ resolve: '1', staffId: input.staffId ?? '', branchId: input.branchId ?? '' });
  if (input.staffUpiId) query.set('staffUpiId', input.staffUpiId);
  return `/api/v1/shop/staff-upi?${query.toString()}`;
}

/** Once a staff account is chosen, its address is the one shown. */
export function chosenPaymentQrAccount(account: PaymentQrAccount | null, chosenOptionId: string | null): PaymentQrAccount | null {
  const option = paymentQrChoices(account).find((entry) => entry.id === chosenOptionId);
  if (!account || !option) return account;
  return { ...account, id: option.id, vpa: option.vpa, label: option.label };
}
