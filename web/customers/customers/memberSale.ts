import { round2 } from '@/foundation/money';
import { indianLocalMobileDigits, validatePhoneRequired } from '@/foundation/fields';
import { membershipEnrollFeeRupees, normalizeMembershipCardNumber, type MembershipProgram, type MembershipType } from '../membership';

export const MEMBER_PAYMENT_METHODS = ['CASH', 'UPI', 'CARD', 'BANK'] as const;
export type MemberPaymentMethod = (typeof MEMBER_PAYMENT_METHODS)[number];

export type MembersView = 'members' | 'yearly' | 'lifetime';

export const MEMBERS_VIEWS: readonly [MembersView, string][] = [
  ['members', 'All members'],
  ['yearly', 'Yearly members'],
  ['lifetime', 'Exclusive members'],
];

/** One page of the members list: always by last bill, newest first. */
export function membersListUrl(view: MembersView, search: string, cursor?: string | null): string {
  const params = new URLSearchParams();
  const q = search.trim();
  if (q) params.set('q', q);
  else params.set('all', '1');
  params.set('limit', '25');
  params.set('sort', 'lastSale');
  params.set('sortDir', 'desc');
  params.set('membership', view);
  if (cursor) params.set('cursor', cursor);
  return `/api/v1/shop/customers?${params.toString()}`;
}

export interface MemberSaleDraft {
  /** The customer found for the typed mobile, when there is one. */
  customerId: string | null;
  name: string;
  phone: string;
  type: MembershipType;
  fee: string;
  cardNumber: string;
  paymentMethod: MemberPaymentMethod;
}

export interface MemberSaleBody {
  customerId?: string;
  customerName: string | null;
  customerPhone: string;
  type: MembershipType;
  action: 'enroll';
  feeRupees: number;
  staffId: string | null;
  salesBoyName: string | null;
  paymentMethod: MemberPaymentMethod;
  cardNumber?: string;
}

/** The first problem before the sale is sent, or its body. */
export function memberSaleBody(
  draft: MemberSaleDraft,
  program: MembershipProgram | null | undefined,
  card: { enabled: boolean; required: boolean },
  staff: { id: string; name: string } | null = null,
): { body: MemberSaleBody; problem?: undefined } | { problem: string; body?: undefined } {
  const phoneProblem = validatePhoneRequired(draft.phone);
  if (phoneProblem) return { problem: phoneProblem };
  const name = draft.name.trim();
  if (!draft.customerId && name.length < 2) return { problem: 'Enter customer name (min 2 characters) or pick from suggestions' };
  const cardNumber = card.enabled ? normalizeMembershipCardNumber(draft.cardNumber) : null;
  if (card.enabled && card.required && !cardNumber) return { problem: 'Enter the membership card number' };
  const typed = draft.fee.trim();
  const fee = Number(typed);
  return {
    body: {
      ...(draft.customerId ? { customerId: draft.customerId } : {}),
      customerName: name === '' ? null : name,
      customerPhone: indianLocalMobileDigits(draft.phone),
      type: draft.type,
      action: 'enroll',
      feeRupees: typed !== '' && Number.isFinite(fee) && fee >= 0 ? round2(fee) : membershipEnrollFeeRupees(program, draft.type),
      staffId: staff?.id ?? null,
      salesBoyName: staff?.name ?? null,
      paymentMethod: draft.paymentMethod,
      ...(cardNumber ? { cardNumber } : {}),
    },
  };
}
