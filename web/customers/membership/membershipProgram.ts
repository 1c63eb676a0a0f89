import { paiseToRupees, toWholePaise, type PaiseInput } from '@/foundation/money';
import { isPlainObject } from './benefitScope';
import { parseMembershipCustomTiers } from './customTiers';
import {
  DEFAULT_RENEWAL_DAYS,
  isCustomMembershipType,
  LIFETIME_MEMBERSHIP_NAME,
  MAX_MEMBERSHIP_DAYS,
  MIN_EXPIRING_SOON_DAYS,
  MIN_RENEWAL_DAYS,
  YEARLY_MEMBERSHIP_NAME,
  type MembershipType,
} from './membershipTypes';

/** The organisation's membership programme, as read from the cloud. */
export interface MembershipProgram {
  enabled?: boolean | null;
  yearlyEnabled?: boolean | null;
  yearlyName?: string | null;
  yearlyFeePaise?: PaiseInput;
  yearlyDiscountKind?: string | null;
  yearlyDiscountValuePaise?: PaiseInput;
  yearlyDiscountPercentBasisPoints?: number | null;
  yearlyDiscountStackMode?: string | null;
  yearlyBenefitScope?: string | null;
  yearlyBenefitScopeJson?: unknown;
  lifetimeEnabled?: boolean | null;
  lifetimeName?: string | null;
  lifetimeFeePaise?: PaiseInput;
  lifetimeDiscountKind?: string | null;
  lifetimeDiscountValuePaise?: PaiseInput;
  lifetimeDiscountPercentBasisPoints?: number | null;
  lifetimeDiscountStackMode?: string | null;
  lifetimeBenefitScope?: string | null;
  lifetimeBenefitScopeJson?: unknown;
  allowRenewBeforeExpiry?: boolean | null;
  allowRenewAfterExpiry?: boolean | null;
  expiringSoonDays?: number | null;
  /** Holds `physicalCard` {enabled, required} and `customTiers`. */
  settingsJson?: unknown;
}

/** What the device knows of the programme from its copy of the shop settings. */
export interface LocalMembershipProgram extends Omit<MembershipProgram, 'enabled'> {
  enabled: boolean;
  enrollFeeRupees?: number;
  renewFeeRupees?: number;
}

/** The plan fields the shop settings keep and the counter's membership tiles read, as the cloud answers them. */
const PLAN_FIELDS = (['yearly', 'lifetime'] as const).flatMap((tier) =>
  ['Enabled', 'Name', 'FeePaise', 'DiscountKind', 'DiscountValuePaise', 'DiscountPercentBasisPoints', 'DiscountStackMode', 'BenefitScope', 'BenefitScopeJson'].map(
    (field) => `${tier}${field}`,
  ),
);

/** The renewal rules and the warning window the profile and the members page read. */
const RENEWAL_FIELDS = ['allowRenewBeforeExpiry', 'allowRenewAfterExpiry', 'expiringSoonDays'];

/** The programme from `invoiceSettings.engagement.membership` of the shop settings copy on the device. */
export function membershipProgramFromMeta(invoiceSettings: unknown): LocalMembershipProgram {
  const engagement = isPlainObject(invoiceSettings) ? invoiceSettings.engagement : undefined;
  const membership = isPlainObject(engagement) ? engagement.membership : undefined;
  if (!isPlainObject(membership)) return { enabled: false };
  const program: LocalMembershipProgram = { enabled: membership.enabled === true };
  if (membership.enrollFeePaise !== undefined && membership.enrollFeePaise !== null) {
    program.enrollFeeRupees = paiseToRupees(membership.enrollFeePaise as PaiseInput);
  }
  if (membership.renewFeePaise !== undefined && membership.renewFeePaise !== null) {
    program.renewFeeRupees = paiseToRupees(membership.renewFeePaise as PaiseInput);
  }
  const plans = program as unknown as Record<string, unknown>;
  for (const key of [...PLAN_FIELDS, ...RENEWAL_FIELDS, 'settingsJson']) if (Object.hasOwn(membership, key)) plans[key] = membership[key];
  return program;
}

/** The plan types the programme offers, in the fixed order yearly, lifetime, custom 1, custom 2. */
export function listEnabledMembershipTypes(program: MembershipProgram | null | undefined): MembershipType[] {
  if (!program) return [];
  const tiers = parseMembershipCustomTiers(program.settingsJson);
  const types: MembershipType[] = [];
  if (program.yearlyEnabled === true) types.push('YEARLY');
  if (program.lifetimeEnabled === true) types.push('LIFETIME');
  if (tiers.CUSTOM_1.enabled) types.push('CUSTOM_1');
  if (tiers.CUSTOM_2.enabled) types.push('CUSTOM_2');
  return types;
}

/** As `listEnabledMembershipTypes`, but nothing while the programme itself is off. */
export function enabledMembershipTypesForProgram(program: MembershipProgram | null | undefined): MembershipType[] {
  return program?.enabled === true ? listEnabledMembershipTypes(program) : [];
}

function paiseOrZero(value: PaiseInput): bigint {
  return value === null || value === undefined ? 0n : toWholePaise(value);
}

/** The fee of a plan in rupees; 0 without a programme, for an unknown type or an unset fee. */
export function membershipEnrollFeeRupees(program: MembershipProgram | null | undefined, type: unknown): number {
  if (!program) return 0;
  if (type === 'YEARLY') return paiseToRupees(paiseOrZero(program.yearlyFeePaise));
  if (type === 'LIFETIME') return paiseToRupees(paiseOrZero(program.lifetimeFeePaise));
  if (isCustomMembershipType(type)) return parseMembershipCustomTiers(program.settingsJson)[type].feeRupees ?? 0;
  return 0;
}

/** What a yearly member pays to move to lifetime: the difference of the fees, never below 0. */
export function membershipUpgradeFeeRupees(program: MembershipProgram | null | undefined): number {
  if (!program) return 0;
  const difference = paiseOrZero(program.lifetimeFeePaise) - paiseOrZero(program.yearlyFeePaise);
  return difference > 0n ? paiseToRupees(difference) : 0;
}

function trimmedName(name: string | null | undefined): string | null {
  return typeof name === 'string' && name.trim() !== '' ? name.trim() : null;
}

export function lifetimeTierName(program: MembershipProgram | null | undefined): string {
  return trimmedName(program?.lifetimeName) ?? LIFETIME_MEMBERSHIP_NAME;
}

export function membershipTierDisplayName(program: MembershipProgram | null | undefined, type: string): string {
  if (!program) return type;
  if (type === 'YEARLY') return trimmedName(program.yearlyName) ?? YEARLY_MEMBERSHIP_NAME;
  if (type === 'LIFETIME') return lifetimeTierName(program);
  if (isCustomMembershipType(type)) return parseMembershipCustomTiers(program.settingsJson)[type].name || type;
  return type;
}

export function membershipTierSubtitle(program: MembershipProgram | null | undefined, type: string): string {
  if (type === 'LIFETIME') return 'One-time fee, no expiry';
  if (type === 'YEARLY') return 'Renews every 12 months';
  if (isCustomMembershipType(type)) {
    const days = parseMembershipCustomTiers(program?.settingsJson)[type].durationDays;
    return `Valid for ${days} ${days === 1 ? 'day' : 'days'}`;
  }
  return '';
}

/** The warning window before a yearly membership ends, never under 30 days. */
export function membershipExpiringSoonDays(program: MembershipProgram | null | undefined): number {
  const days = program?.expiringSoonDays;
  return typeof days === 'number' && Number.isFinite(days) ? Math.max(MIN_EXPIRING_SOON_DAYS, Math.floor(days)) : MIN_EXPIRING_SOON_DAYS;
}

/** Days a renewal adds: a whole number from 1 to 3,650, 365 when none is given. */
export function normalizeRenewalDays(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return DEFAULT_RENEWAL_DAYS;
  return Math.min(MAX_MEMBERSHIP_DAYS, Math.max(MIN_RENEWAL_DAYS, Math.floor(value)));
}
