import {
  formatCustomerNameInput,
  formatIndianMobileDigitsInput,
  indianLocalMobileDigits,
  validateCustomerNameOptional,
  validateGstinOptional,
  validatePhoneOptional,
} from '@/foundation/fields';

export type BillingView = 'counter' | 'full';

const WALK_IN = /^walk[ -]?in(?: +customer)?$/i;

/** A blank name, or one that only says "walk-in" (Walk-in, walkin, WALK IN customer). */
export function isWalkInPlaceholderCustomerName(name: string | null | undefined): boolean {
  const trimmed = (name ?? '').trim();
  return trimmed === '' || WALK_IN.test(trimmed);
}

/** The profile's name when it is a real one; a customer stored with only a mobile has none. */
export function linkedProfileName(linkedCustomerName: string | null | undefined): string | null {
  return isWalkInPlaceholderCustomerName(linkedCustomerName) ? null : (linkedCustomerName ?? '').trim();
}

export interface SaleCustomerFieldsInput {
  customerName: string;
  customerPhone: string;
  customerGstin?: string;
  selectedCustomerId: string | null;
  linkedCustomerName?: string | null;
  billingView?: BillingView;
}

/** What the bill sends as the customer's name and phone. */
export function resolveSaleCustomerFieldsForSubmit(input: SaleCustomerFieldsInput): {
  customerName: string | null;
  customerPhone: string | null;
} {
  const local = indianLocalMobileDigits(input.customerPhone);
  const trimmedPhone = input.customerPhone.trim();
  const linked = input.selectedCustomerId ? linkedProfileName(input.linkedCustomerName) : null;
  const name = formatCustomerNameInput(linked ?? input.customerName);
  return {
    customerName: name === '' ? null : name,
    customerPhone: local !== '' ? local : trimmedPhone !== '' ? trimmedPhone : null,
  };
}

export const CUSTOMER_FIELD_TEXTS = {
  walkInName:
    '“Walk-in” is not allowed as a saved name. Leave the name blank for counter walk-in, or enter the customer’s real name.',
  nameWithPhoneCounter: 'Enter customer name when mobile is on the bill, or clear the phone for walk-in.',
  nameWithPhoneFull: 'Add customer name when mobile is on the bill, or clear the phone for walk-in.',
  membershipNoName: 'Enter customer name to add membership on this bill.',
  membershipWalkIn: "Enter the member's full name on the bill. Walk-in is not allowed for membership.",
} as const;

export interface InvoiceCustomerFieldsInput {
  customerName: string;
  customerPhone: string;
  customerGstin: string;
  invoiceKind?: string;
  billingView: BillingView;
  /** The name the bill will send (`resolveSaleCustomerFieldsForSubmit`). */
  resolvedCustomerName?: string | null;
  membershipOnBill?: boolean;
  requireCustomerNameWhenPhone?: boolean;
}

/** The first reason the customer fields cannot go on the bill, or null. */
export function validateInvoiceCustomerFields(input: InvoiceCustomerFieldsInput): string | null {
  const typed = input.customerName.trim();
  const resolved = (input.resolvedCustomerName ?? '').trim();
  for (const name of [typed, resolved]) {
    if (name !== '' && isWalkInPlaceholderCustomerName(name)) return CUSTOMER_FIELD_TEXTS.walkInName;
  }
  const name = resolved !== '' ? resolved : typed;
  if (input.requireCustomerNameWhenPhone && indianLocalMobileDigits(input.customerPhone) !== '' && name === '') {
    return input.billingView === 'counter' ? CUSTOMER_FIELD_TEXTS.nameWithPhoneCounter : CUSTOMER_FIELD_TEXTS.nameWithPhoneFull;
  }
  if (input.membershipOnBill) {
    if (name === '') return CUSTOMER_FIELD_TEXTS.membershipNoName;
    if (isWalkInPlaceholderCustomerName(name)) return CUSTOMER_FIELD_TEXTS.membershipWalkIn;
  }
  return validateCustomerNameOptional(name) ?? validatePhoneOptional(input.customerPhone) ?? validateGstinOptional(input.customerGstin);
}

/** What a change of the mobile field does to the rest of the customer fields. */
export interface CustomerPhoneChange {
  phone: string;
  /** The picked customer no longer matches: unlink it and clear its name, GSTIN and address. */
  unlink: boolean;
}

/**
 * The typed or pasted mobile as ten digits ("+91 98765 43210" → "9876543210"). Only a change
 * that unlinks a picked customer clears the other fields: a name typed before the mobile stays.
 */
export function customerPhoneChange(text: string, selectedCustomerId: string | null, currentPhone: string): CustomerPhoneChange {
  const phone = formatIndianMobileDigitsInput(text);
  return { phone, unlink: selectedCustomerId !== null && phone !== currentPhone };
}

export const CUSTOMER_HINT_TEXTS = {
  nameRequired: 'Required · up to 100 characters',
  nameForMembership: 'Required for membership on this bill · up to 100 characters',
  nameWithMobile: 'Walk-in: leave name and phone blank · with mobile on bill, name is required',
  nameOptional: 'Up to 100 characters · leave blank for walk-in',
  phoneRequired: '10-digit Indian mobile · required',
  phoneNeedsName: 'Optional · if you enter mobile, add a name or clear mobile for walk-in',
  phoneOptional: 'Digits only · 10-digit Indian mobile · optional',
} as const;

/** The hints under the full form's name and phone, from what this bill or page requires. */
export function fullFormHints(rules: {
  nameRequired?: boolean;
  phoneRequired?: boolean;
  membershipOnBill?: boolean;
  mobileOnBillRequiresName?: boolean;
}): { name: string; phone: string } {
  const name = rules.membershipOnBill
    ? CUSTOMER_HINT_TEXTS.nameForMembership
    : rules.nameRequired
      ? CUSTOMER_HINT_TEXTS.nameRequired
      : rules.mobileOnBillRequiresName
        ? CUSTOMER_HINT_TEXTS.nameWithMobile
        : CUSTOMER_HINT_TEXTS.nameOptional;
  const phone = rules.phoneRequired
    ? CUSTOMER_HINT_TEXTS.phoneRequired
    : rules.mobileOnBillRequiresName
      ? CUSTOMER_HINT_TEXTS.phoneNeedsName
      : CUSTOMER_HINT_TEXTS.phoneOptional;
  return { name, phone };
}

/** A listed customer's bill count: "1 bill", "<n> bills". */
export function customerBillCountText(n: number): string {
  return n === 1 ? '1 bill' : `${n} bills`;
}
