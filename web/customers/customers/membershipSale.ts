import { round2 } from '@/foundation/money';
import {
  isCustomMembershipType,
  MAX_MEMBERSHIP_DAYS,
  membershipEnrollFeeRupees,
  MIN_RENEWAL_DAYS,
  parseMembershipCustomTiers,
  YEARLY_MEMBERSHIP_DAYS,
  type MembershipProgram,
} from '../membership';

export type ProfileEnrollType = 'YEARLY' | 'LIFETIME';

export interface EnrollBody {
  customerId: string;
  type: ProfileEnrollType;
  action: 'enroll';
  feeRupees: number;
  paymentMethod: 'CASH';
}

/** A typed fee: blank is the programme's fee for the plan; "0" is 0. */
export function enrollBody(customerId: string, type: ProfileEnrollType, feeText: string, program: MembershipProgram | null | undefined): EnrollBody {
  const typed = feeText.trim();
  const value = Number(typed);
  const feeRupees = typed !== '' && Number.isFinite(value) && value >= 0 ? round2(value) : membershipEnrollFeeRupees(program, type);
  return { customerId, type, action: 'enroll', feeRupees, paymentMethod: 'CASH' };
}

export interface ExtendDraft {
  type: string;
  days: string;
  fee: string;
}

/**
 * What "Renew" fills the extend dialog with: the membership's own plan, its days and its fee,
 * so a renewal never gives a free year nor turns a custom plan into a yearly one.
 */
export function renewalDraft(membershipType: string | null | undefined, program: MembershipProgram | null | undefined): ExtendDraft {
  const type = isCustomMembershipType(membershipType) ? membershipType : 'YEARLY';
  const days = isCustomMembershipType(type) ? parseMembershipCustomTiers(program?.settingsJson)[type].durationDays : YEARLY_MEMBERSHIP_DAYS;
  return { type, days: String(days), fee: String(membershipEnrollFeeRupees(program, type)) };
}

export interface ExtendBody {
  customerId: string;
  type: string;
  action: 'renew';
  membershipId: string;
  feeRupees: number;
  extendDays: number;
  staffId: string | null;
  salesBoyName: string | null;
  paymentMethod: 'CASH';
}

export const EXTEND_DAYS_PROBLEM = 'Extend by 1 to 3,650 days';

export function extendBody(
  customerId: string,
  membershipId: string,
  draft: ExtendDraft,
  staff: { id: string; name: string } | null = null,
): { body: ExtendBody; problem?: undefined } | { problem: string; body?: undefined } {
  const days = Number(draft.days.trim());
  if (draft.days.trim() === '' || !Number.isInteger(days) || days < MIN_RENEWAL_DAYS || days > MAX_MEMBERSHIP_DAYS) return { problem: EXTEND_DAYS_PROBLEM };
  const fee = Number(draft.fee.trim());
  return {
    body: {
      customerId,
      type: draft.type,
      action: 'renew',
      membershipId,
      feeRupees: draft.fee.trim() !== '' && Number.isFinite(fee) && fee >= 0 ? round2(fee) : 0,
      extendDays: days,
      staffId: staff?.id ?? null,
      salesBoyName: staff?.name ?? null,
      paymentMethod: 'CASH',
    },
  };
}

/** A top-up amount: at least ₹1, to the paisa; null while it is not. */
export function walletTopUpAmount(text: string): number | null {
  const value = Number(text.trim());
  if (text.trim() === '' || !Number.isFinite(value)) return null;
  const amount = round2(value);
  return amount >= 1 ? amount : null;
}
