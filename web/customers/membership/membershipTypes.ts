import type { PaiseInput } from '@/foundation/money';
import type { MembershipBenefitScope } from './benefitScope';

export const MEMBERSHIP_TYPES = ['YEARLY', 'LIFETIME', 'CUSTOM_1', 'CUSTOM_2'] as const;
export type MembershipType = (typeof MEMBERSHIP_TYPES)[number];
export type CustomMembershipType = 'CUSTOM_1' | 'CUSTOM_2';

export const MEMBERSHIP_STATUSES = ['ACTIVE', 'EXPIRING_SOON', 'EXPIRED', 'SUSPENDED', 'CANCELLED', 'NONE'] as const;
/** "NONE": the customer has no membership. The cloud sets the status. */
export type MembershipStatus = (typeof MEMBERSHIP_STATUSES)[number];

export type MembershipDiscountKind = 'PERCENT_DISCOUNT' | 'FIXED_DISCOUNT';
/** "ADD_ON": on top of catalogue and offer discounts; "FLAT": worked out on the full rate. */
export type MembershipStackMode = 'ADD_ON' | 'FLAT';
export type MembershipBenefitScopeKind = 'ENTIRE_BILL' | 'ENTIRE_BILL_EXCLUDE' | 'CATEGORY' | 'PRODUCT';

export const MEMBERSHIP_DISCOUNT_KINDS: readonly MembershipDiscountKind[] = ['PERCENT_DISCOUNT', 'FIXED_DISCOUNT'];
export const MEMBERSHIP_STACK_MODES: readonly MembershipStackMode[] = ['ADD_ON', 'FLAT'];
export const MEMBERSHIP_BENEFIT_SCOPES: readonly MembershipBenefitScopeKind[] = [
  'ENTIRE_BILL',
  'ENTIRE_BILL_EXCLUDE',
  'CATEGORY',
  'PRODUCT',
];

export const YEARLY_MEMBERSHIP_NAME = 'Yearly membership';
export const LIFETIME_MEMBERSHIP_NAME = 'Exclusive membership';
/** The programme's names before the shop picks its own. */
export const YEARLY_PROGRAM_DEFAULT_NAME = 'Yearly member';
export const LIFETIME_PROGRAM_DEFAULT_NAME = 'Lifetime member';
export const LIFETIME_NOT_RENEWABLE_MESSAGE = 'Lifetime memberships cannot be renewed';

export const YEARLY_MEMBERSHIP_DAYS = 365;
export const DEFAULT_RENEWAL_DAYS = 365;
export const MIN_RENEWAL_DAYS = 1;
export const MAX_MEMBERSHIP_DAYS = 3650;
/** A yearly membership is "EXPIRING_SOON" this many days before its end, at the least. */
export const MIN_EXPIRING_SOON_DAYS = 30;

export function isMembershipType(value: unknown): value is MembershipType {
  return typeof value === 'string' && (MEMBERSHIP_TYPES as readonly string[]).includes(value);
}

export function isCustomMembershipType(value: unknown): value is CustomMembershipType {
  return value === 'CUSTOM_1' || value === 'CUSTOM_2';
}

/** "ACTIVE" and "EXPIRING_SOON" both count as an active membership everywhere. */
export function isActiveMembershipStatus(status: unknown): status is 'ACTIVE' | 'EXPIRING_SOON' {
  return status === 'ACTIVE' || status === 'EXPIRING_SOON';
}

/** The rules copied from the plan when the membership was sold; renewals keep them. */
export interface MembershipRulesSnapshot {
  membershipId?: string | null;
  type?: string | null;
  name?: string | null;
  discountKind?: string | null;
  /** Absent means "ADD_ON". */
  discountStackMode?: string | null;
  discountPercentBasisPoints?: number | string | null;
  discountValuePaise?: PaiseInput;
  benefitScope?: string | null;
  /** Every include identifier in one list. */
  scopeIds?: readonly string[] | null;
  benefitScopeConfig?: Partial<MembershipBenefitScope> | null;
}

/** A customer's membership as the engagement summary carries it. */
export interface CustomerMembership {
  status: MembershipStatus | string;
  membershipId: string | null;
  membershipNumber: string | null;
  cardNumber: string | null;
  type: MembershipType | string | null;
  name: string | null;
  discountLabel: string | null;
  /** ISO time; null for a lifetime membership. */
  expiresAt: string | null;
  isLifetime: boolean;
  rulesSnapshot: MembershipRulesSnapshot | null;
}

export const EMPTY_CUSTOMER_MEMBERSHIP: Readonly<CustomerMembership> = Object.freeze({
  status: 'NONE',
  membershipId: null,
  membershipNumber: null,
  cardNumber: null,
  type: null,
  name: null,
  discountLabel: null,
  expiresAt: null,
  isLifetime: false,
  rulesSnapshot: null,
});

/** The engagement summary of a customer; the membership rule reads only its membership. */
export interface CustomerEngagementSummary {
  membership?: Partial<CustomerMembership> | null;
}
