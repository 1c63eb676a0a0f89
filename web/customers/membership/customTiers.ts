import { isPlainObject, parseMembershipBenefitScopeJson, serializeMembershipBenefitScopeJson, type StoredMembershipBenefitScope } from './benefitScope';
import {
  MAX_MEMBERSHIP_DAYS,
  MEMBERSHIP_BENEFIT_SCOPES,
  MEMBERSHIP_DISCOUNT_KINDS,
  MEMBERSHIP_STACK_MODES,
  type CustomMembershipType,
  type MembershipBenefitScopeKind,
  type MembershipDiscountKind,
  type MembershipStackMode,
} from './membershipTypes';
import { readMembershipSettingsJson } from './settingsJson';

/** A custom plan of the programme (`settingsJson.customTiers`). */
export interface MembershipCustomTier {
  enabled: boolean;
  name: string;
  durationDays: number;
  feeRupees: number | null;
  discountKind: MembershipDiscountKind;
  discountValueRupees: number | null;
  discountPercentBasisPoints: number;
  discountStackMode: MembershipStackMode;
  benefitScope: MembershipBenefitScopeKind;
  /** The scope in its stored form, cleaned. */
  benefitScopeJson: StoredMembershipBenefitScope;
}

export type MembershipCustomTiers = Record<CustomMembershipType, MembershipCustomTier>;

const CUSTOM_TYPES: readonly CustomMembershipType[] = ['CUSTOM_1', 'CUSTOM_2'];

function defaultTier(type: CustomMembershipType): MembershipCustomTier {
  const first = type === 'CUSTOM_1';
  return {
    enabled: false,
    name: first ? 'Custom plan 1' : 'Custom plan 2',
    durationDays: first ? 180 : 365,
    feeRupees: null,
    discountKind: 'PERCENT_DISCOUNT',
    discountValueRupees: null,
    discountPercentBasisPoints: 500,
    discountStackMode: 'ADD_ON',
    benefitScope: 'ENTIRE_BILL',
    benefitScopeJson: serializeMembershipBenefitScopeJson(null),
  };
}

export function defaultMembershipCustomTiers(): MembershipCustomTiers {
  return { CUSTOM_1: defaultTier('CUSTOM_1'), CUSTOM_2: defaultTier('CUSTOM_2') };
}

function finiteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

function oneOf<T extends string>(allowed: readonly T[], value: unknown, fallback: T): T {
  return typeof value === 'string' && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

function nonNegativeOrNull(value: unknown): number | null {
  return finiteNumber(value) && value >= 0 ? value : null;
}

function parseTier(type: CustomMembershipType, raw: Record<string, unknown>): MembershipCustomTier {
  const fallback = defaultTier(type);
  const name = typeof raw.name === 'string' && raw.name.trim() !== '' ? raw.name.trim() : fallback.name;
  const durationDays =
    finiteNumber(raw.durationDays) && raw.durationDays >= 1
      ? Math.min(Math.floor(raw.durationDays), MAX_MEMBERSHIP_DAYS)
      : fallback.durationDays;
  const basisPoints = finiteNumber(raw.discountPercentBasisPoints) ? Math.floor(raw.discountPercentBasisPoints) : -1;
  return {
    enabled: raw.enabled === true,
    name,
    durationDays,
    feeRupees: nonNegativeOrNull(raw.feeRupees),
    discountKind: oneOf(MEMBERSHIP_DISCOUNT_KINDS, raw.discountKind, fallback.discountKind),
    discountValueRupees: nonNegativeOrNull(raw.discountValueRupees),
    discountPercentBasisPoints: basisPoints >= 0 ? basisPoints : fallback.discountPercentBasisPoints,
    discountStackMode: oneOf(MEMBERSHIP_STACK_MODES, raw.discountStackMode, fallback.discountStackMode),
    benefitScope: oneOf(MEMBERSHIP_BENEFIT_SCOPES, raw.benefitScope, fallback.benefitScope),
    benefitScopeJson: serializeMembershipBenefitScopeJson(parseMembershipBenefitScopeJson(raw.benefitScopeJson)),
  };
}

/** The two custom plans from the programme's settings, each field checked and defaulted on its own. */
export function parseMembershipCustomTiers(settingsJson: unknown): MembershipCustomTiers {
  const stored = readMembershipSettingsJson(settingsJson).customTiers;
  const tiers = defaultMembershipCustomTiers();
  if (!isPlainObject(stored)) return tiers;
  for (const type of CUSTOM_TYPES) {
    const raw = stored[type];
    if (isPlainObject(raw)) tiers[type] = parseTier(type, raw);
  }
  return tiers;
}
