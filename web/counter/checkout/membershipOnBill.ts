import {
  buildMembershipUpsellLine,
  enabledMembershipTypesForProgram,
  isMembershipUpsellLine,
  lifetimeTierName,
  membershipEnrollFeeRupees,
  membershipTierDisplayName,
  membershipUpgradeFeeRupees,
  type MembershipProgram,
} from '@/customers/membership';
import type { CartLine } from '@/counter/cart';
import { isWalkInPlaceholderCustomerName } from '@/counter/customer';
import { indianLocalMobileDigits } from '@/foundation/fields';
import { formatInvoiceMoney, type InvoiceMoneyTemplate } from '@/counter/pricing';

export type MembershipSaleMode = 'off' | 'enroll' | 'upgrade';

export interface MembershipSaleChoice {
  mode: MembershipSaleMode;
  type: string;
}

export const NO_MEMBERSHIP_SALE: Readonly<MembershipSaleChoice> = Object.freeze({ mode: 'off', type: 'YEARLY' });

export const MEMBERSHIP_TEXTS = {
  needMobile: 'Enter mobile number first',
  needName: 'Enter customer name',
  needCard: 'Enter the membership card number',
  cardField: 'Membership card number',
  noProgramTitle: 'Membership plans',
  noProgram: 'Set up yearly and exclusive plans in Customer engagement.',
  programOff: 'Membership is turned off',
  upgrade: 'Upgrade to Exclusive',
} as const;

export interface MembershipReadinessInput {
  customerPicked: boolean;
  customerPhone: string;
  customerName: string;
}

/** Why the switch cannot be turned on for this customer, or null when the customer is ready. */
export function membershipReadinessProblem(input: MembershipReadinessInput): string | null {
  if (!input.customerPicked && !indianLocalMobileDigits(input.customerPhone)) return MEMBERSHIP_TEXTS.needMobile;
  if (isWalkInPlaceholderCustomerName(input.customerName)) return MEMBERSHIP_TEXTS.needName;
  return null;
}

export interface MemberOnBill {
  status: string;
  type: string | null;
  name: string | null;
  membershipNumber: string | null;
  cardNumber: string | null;
  isLifetime: boolean;
}

function isActive(status: string): boolean {
  return status === 'ACTIVE' || status === 'EXPIRING_SOON';
}

/** The line an active member sees on the bill, or null for those who may enrol. */
export function activeMemberLine(member: MemberOnBill | null, program: MembershipProgram | null): string | null {
  if (!member || !isActive(member.status)) return null;
  const number = member.membershipNumber ?? '';
  if (member.isLifetime || member.type === 'LIFETIME') return `Exclusive member #${number} — discounts apply on this bill`;
  const plan = member.name ?? membershipTierDisplayName(program, member.type ?? 'YEARLY');
  const card = member.cardNumber ? ` · card ${member.cardNumber}` : '';
  return `${plan} #${number}${card} — member discount on this bill`;
}

/** A yearly member may move up when the lifetime plan is on. */
export function canUpgradeMembership(member: MemberOnBill | null, program: MembershipProgram | null): boolean {
  return !!member && isActive(member.status) && member.type === 'YEARLY' && enabledMembershipTypesForProgram(program).includes('LIFETIME');
}

export function upgradeSubtitle(program: MembershipProgram | null, template?: InvoiceMoneyTemplate | null): string {
  const lifetime = membershipEnrollFeeRupees(program, 'LIFETIME');
  const yearly = membershipEnrollFeeRupees(program, 'YEARLY');
  return `Difference ${formatInvoiceMoney(lifetime, template)} − ${formatInvoiceMoney(yearly, template)}`;
}

export interface EnrolTile {
  type: string;
  name: string;
  feeRupees: number;
}

export function enrolTiles(program: MembershipProgram | null): EnrolTile[] {
  return enabledMembershipTypesForProgram(program).map((type) => ({
    type,
    name: membershipTierDisplayName(program, type),
    feeRupees: membershipEnrollFeeRupees(program, type),
  }));
}

export function defaultEnrolType(program: MembershipProgram | null): string {
  const types = enabledMembershipTypesForProgram(program);
  return types.includes('YEARLY') ? 'YEARLY' : types.includes('LIFETIME') ? 'LIFETIME' : (types[0] ?? 'YEARLY');
}

export function membershipSaleFee(choice: MembershipSaleChoice, program: MembershipProgram | null): number {
  if (choice.mode === 'upgrade') return membershipUpgradeFeeRupees(program);
  if (choice.mode === 'enroll') return membershipEnrollFeeRupees(program, choice.type);
  return 0;
}

export function membershipLineText(feeRupees: number, template?: InvoiceMoneyTemplate | null): string {
  return `Membership line: ${formatInvoiceMoney(feeRupees, template)} will be added to this bill`;
}

/**
 * The cart with exactly one membership line while a sale is chosen and the customer is ready,
 * and none otherwise. The cart comes back unchanged (same array) when nothing needs doing.
 */
export function syncMembershipLine(
  cart: readonly CartLine[],
  choice: MembershipSaleChoice,
  program: MembershipProgram | null,
  customerReady: boolean,
): readonly CartLine[] {
  const others = cart.filter((line) => !isMembershipUpsellLine(line));
  if (choice.mode === 'off' || !customerReady) return others.length === cart.length ? cart : others;
  const line: CartLine = { ...buildMembershipUpsellLine(choice.mode, program, choice.type, membershipSaleFee(choice, program)) };
  const current = cart.find(isMembershipUpsellLine);
  if (current && current.name === line.name && current.priceRupees === line.priceRupees && cart.length === others.length + 1) return cart;
  return [...others, line];
}

export { lifetimeTierName };
