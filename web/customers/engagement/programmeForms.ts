import { paiseToRupees, round2, type PaiseInput } from '@/foundation/money';
import {
  MAX_MEMBERSHIP_DAYS,
  MIN_EXPIRING_SOON_DAYS,
  LIFETIME_PROGRAM_DEFAULT_NAME,
  parseMembershipBenefitScopeJson,
  parseMembershipCustomTiers,
  parseMembershipPhysicalCardSettings,
  serializeMembershipBenefitScopeJson,
  YEARLY_PROGRAM_DEFAULT_NAME,
  type CustomMembershipType,
  type MembershipBenefitScopeKind,
  type MembershipDiscountKind,
  type MembershipProgram,
  type MembershipStackMode,
  type StoredMembershipBenefitScope,
} from '../membership';
import {
  basisPointsToPercent,
  formatFixedDenominations,
  parseFixedDenominations,
  percentToBasisPoints,
  programmeNumber,
  type GiftCardProgram,
  type GiftCardRefundPolicy,
  type LoyaltyProgram,
  type WalletProgram,
} from './programmes';

/** A save either has its body or the first problem the owner must fix. */
export type ProgrammeSave<T> = { body: T; problem?: undefined } | { body?: undefined; problem: string };

const text = (value: number | null | undefined) => (value === null || value === undefined ? '' : String(value));
const rupeesText = (paise: PaiseInput) => (paise === null || paise === undefined || paise === '' ? '' : String(paiseToRupees(paise)));
/** A typed amount in rupees, rounded to the paisa; null when not set. */
const rupeesOf = (typed: string) => {
  const value = programmeNumber(typed);
  return value === null ? null : round2(value);
};
const wholeOf = (typed: string) => {
  const value = programmeNumber(typed);
  return value === null ? null : Math.floor(value);
};

// ---- loyalty ----

export interface LoyaltyForm {
  enabled: boolean;
  earnAmount: string;
  earnPoints: string;
  redeemPoints: string;
  redeemValue: string;
  minRedeemPoints: string;
  maxRedeemPointsPerInvoice: string;
  maxRedeemBillPercent: string;
  minBillAmount: string;
  pointExpiryDays: string;
  earnOnDiscountedItems: boolean;
  earnOnMembershipFee: boolean;
  earnOnGiftCardPurchase: boolean;
  earnOnWalletTopUp: boolean;
  redeemOnDiscountedItems: boolean;
}

export interface LoyaltyBody {
  enabled: boolean;
  earnAmountRupees: number;
  earnPoints: number;
  redeemPoints: number;
  redeemValueRupees: number;
  minRedeemPoints: number;
  maxRedeemPointsPerInvoice: number | null;
  maxRedeemBillPercent: number | null;
  pointExpiryDays: number | null;
  minBillAmountRupees: number | null;
  earnOnDiscountedItems: boolean;
  earnOnMembershipFee: boolean;
  earnOnGiftCardPurchase: boolean;
  earnOnWalletTopUp: boolean;
  redeemOnDiscountedItems: boolean;
}

export function loyaltyFormOf(program: Partial<LoyaltyProgram> | null | undefined): LoyaltyForm {
  const p = program ?? {};
  return {
    enabled: p.enabled === true,
    earnAmount: p.earnAmountPaise === undefined ? '100' : rupeesText(p.earnAmountPaise),
    earnPoints: text(p.earnPoints ?? 1),
    redeemPoints: text(p.redeemPoints ?? 100),
    redeemValue: p.redeemValuePaise === undefined ? '10' : rupeesText(p.redeemValuePaise),
    minRedeemPoints: text(p.minRedeemPoints ?? 100),
    maxRedeemPointsPerInvoice: text(p.maxRedeemPointsPerInvoice),
    maxRedeemBillPercent: text(p.maxRedeemBillPercent),
    minBillAmount: rupeesText(p.minBillAmountPaise),
    pointExpiryDays: text(p.pointExpiryDays),
    earnOnDiscountedItems: p.earnOnDiscountedItems ?? true,
    earnOnMembershipFee: p.earnOnMembershipFee ?? false,
    earnOnGiftCardPurchase: p.earnOnGiftCardPurchase ?? false,
    earnOnWalletTopUp: p.earnOnWalletTopUp ?? false,
    redeemOnDiscountedItems: p.redeemOnDiscountedItems ?? true,
  };
}

/** "Example: ₹100 spent earns 1 point." */
export function loyaltyExample(form: Pick<LoyaltyForm, 'earnAmount' | 'earnPoints'>): string {
  const amount = rupeesOf(form.earnAmount) ?? 100;
  const points = programmeNumber(form.earnPoints) ?? 0;
  return `Example: ₹${amount.toLocaleString('en-IN', { maximumFractionDigits: 2 })} spent earns ${points} point${points === 1 ? '' : 's'}.`;
}

export function loyaltySaveBody(form: LoyaltyForm): ProgrammeSave<LoyaltyBody> {
  // A spend of 0 would earn points on nothing; blank (or unreadable) is the default ₹100.
  const earnAmount = rupeesOf(form.earnAmount);
  if (earnAmount !== null && earnAmount <= 0) return { problem: 'Spend amount must be greater than 0' };
  const earnPoints = wholeOf(form.earnPoints);
  if (!earnPoints || earnPoints <= 0) return { problem: 'Earn points must be greater than 0' };
  const redeemPoints = wholeOf(form.redeemPoints);
  if (!redeemPoints || redeemPoints <= 0) return { problem: 'Redeem points must be greater than 0' };
  const minRedeemPoints = wholeOf(form.minRedeemPoints);
  if (!minRedeemPoints || minRedeemPoints <= 0) return { problem: 'Minimum redeem points must be greater than 0' };
  const percent = programmeNumber(form.maxRedeemBillPercent);
  return {
    body: {
      enabled: form.enabled,
      earnAmountRupees: earnAmount ?? 100,
      earnPoints,
      redeemPoints,
      redeemValueRupees: rupeesOf(form.redeemValue) ?? 10,
      minRedeemPoints,
      maxRedeemPointsPerInvoice: wholeOf(form.maxRedeemPointsPerInvoice),
      maxRedeemBillPercent: percent === null ? null : Math.min(100, percent),
      pointExpiryDays: wholeOf(form.pointExpiryDays),
      minBillAmountRupees: rupeesOf(form.minBillAmount),
      earnOnDiscountedItems: form.earnOnDiscountedItems,
      earnOnMembershipFee: form.earnOnMembershipFee,
      earnOnGiftCardPurchase: form.earnOnGiftCardPurchase,
      earnOnWalletTopUp: form.earnOnWalletTopUp,
      redeemOnDiscountedItems: form.redeemOnDiscountedItems,
    },
  };
}

// ---- wallet ----

export interface WalletForm {
  enabled: boolean;
  maxBalance: string;
}

export function walletFormOf(program: Partial<WalletProgram> | null | undefined): WalletForm {
  const cap = program?.maxBalancePaise ?? null;
  return {
    enabled: program?.enabled === true,
    maxBalance: cap !== null && cap !== undefined ? rupeesText(cap) : text(program?.maxBalanceRupees ?? null),
  };
}

export function walletSaveBody(form: WalletForm): { enabled: boolean; maxBalanceRupees: number | null } {
  return { enabled: form.enabled, maxBalanceRupees: rupeesOf(form.maxBalance) };
}

// ---- gift cards ----

export const GIFT_CARD_REFUND_POLICIES: readonly { value: GiftCardRefundPolicy; label: string }[] = [
  { value: 'ORIGINAL_CARD', label: 'Refund back to the same gift card' },
  { value: 'CASH', label: 'Refund as cash' },
  { value: 'STORE_CREDIT', label: 'Refund as store credit' },
];

export interface GiftCardForm {
  enabled: boolean;
  minAmount: string;
  maxAmount: string;
  fixedAmounts: string;
  allowCustomAmount: boolean;
  defaultExpiryDays: string;
  combineWithDiscounts: boolean;
  refundPolicy: GiftCardRefundPolicy;
}

export interface GiftCardBody {
  enabled: boolean;
  minAmountRupees: number | null;
  maxAmountRupees: number | null;
  fixedDenominationsJson: number[];
  allowCustomAmount: boolean;
  defaultExpiryDays: number | null;
  combineWithDiscounts: boolean;
  refundPolicy: GiftCardRefundPolicy;
}

export function giftCardFormOf(program: Partial<GiftCardProgram> | null | undefined): GiftCardForm {
  const p = program ?? {};
  const policy = GIFT_CARD_REFUND_POLICIES.some((option) => option.value === p.refundPolicy) ? (p.refundPolicy as GiftCardRefundPolicy) : 'ORIGINAL_CARD';
  return {
    enabled: p.enabled === true,
    minAmount: rupeesText(p.minAmountPaise),
    maxAmount: rupeesText(p.maxAmountPaise),
    fixedAmounts: formatFixedDenominations(Array.isArray(p.fixedDenominationsJson) ? p.fixedDenominationsJson : []),
    allowCustomAmount: p.allowCustomAmount ?? true,
    defaultExpiryDays: text(p.defaultExpiryDays),
    combineWithDiscounts: p.combineWithDiscounts ?? true,
    refundPolicy: policy,
  };
}

export function giftCardSaveBody(form: GiftCardForm): ProgrammeSave<GiftCardBody> {
  const fixed = parseFixedDenominations(form.fixedAmounts);
  if (fixed === null) return { problem: 'Fixed amounts must be valid numbers separated by commas' };
  return {
    body: {
      enabled: form.enabled,
      minAmountRupees: rupeesOf(form.minAmount),
      maxAmountRupees: rupeesOf(form.maxAmount),
      fixedDenominationsJson: fixed,
      allowCustomAmount: form.allowCustomAmount,
      defaultExpiryDays: wholeOf(form.defaultExpiryDays),
      combineWithDiscounts: form.combineWithDiscounts,
      refundPolicy: form.refundPolicy,
    },
  };
}

// ---- membership ----

export type MembershipTierKey = 'yearly' | 'lifetime' | CustomMembershipType;

export const MEMBERSHIP_TIER_TITLES: readonly { key: MembershipTierKey; title: string }[] = [
  { key: 'yearly', title: 'Yearly membership' },
  { key: 'lifetime', title: 'Lifetime membership' },
  { key: 'CUSTOM_1', title: 'Custom plan 1' },
  { key: 'CUSTOM_2', title: 'Custom plan 2' },
];

export interface MembershipTierForm {
  enabled: boolean;
  name: string;
  fee: string;
  /** Custom plans only. */
  durationDays: string;
  discountKind: MembershipDiscountKind;
  stackMode: MembershipStackMode;
  discountPercent: string;
  discountValue: string;
  benefitScope: MembershipBenefitScopeKind;
  scope: StoredMembershipBenefitScope;
}

export interface MembershipForm {
  enabled: boolean;
  tiers: Record<MembershipTierKey, MembershipTierForm>;
  allowRenewBeforeExpiry: boolean;
  allowRenewAfterExpiry: boolean;
  expiringSoonDays: string;
  physicalCardEnabled: boolean;
  physicalCardRequired: boolean;
}

const DISCOUNT_KINDS: readonly MembershipDiscountKind[] = ['PERCENT_DISCOUNT', 'FIXED_DISCOUNT'];
const STACK_MODES: readonly MembershipStackMode[] = ['ADD_ON', 'FLAT'];
const SCOPES: readonly MembershipBenefitScopeKind[] = ['ENTIRE_BILL', 'ENTIRE_BILL_EXCLUDE', 'CATEGORY', 'PRODUCT'];

function pick<T extends string>(allowed: readonly T[], value: unknown, fallback: T): T {
  return typeof value === 'string' && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

function planTier(program: MembershipProgram, tier: 'yearly' | 'lifetime'): MembershipTierForm {
  const p = program as Record<string, unknown>;
  const field = (name: string) => p[`${tier}${name}`];
  const points = field('DiscountPercentBasisPoints');
  const name = field('Name');
  return {
    enabled: field('Enabled') === true,
    name: typeof name === 'string' && name.trim() !== '' ? name : tier === 'yearly' ? YEARLY_PROGRAM_DEFAULT_NAME : LIFETIME_PROGRAM_DEFAULT_NAME,
    fee: rupeesText(field('FeePaise') as PaiseInput),
    durationDays: '',
    discountKind: pick(DISCOUNT_KINDS, field('DiscountKind'), 'PERCENT_DISCOUNT'),
    stackMode: pick(STACK_MODES, field('DiscountStackMode'), 'ADD_ON'),
    discountPercent: String(typeof points === 'number' && Number.isFinite(points) ? basisPointsToPercent(points) : tier === 'yearly' ? 5 : 10),
    discountValue: rupeesText(field('DiscountValuePaise') as PaiseInput),
    benefitScope: pick(SCOPES, field('BenefitScope'), 'ENTIRE_BILL'),
    scope: serializeMembershipBenefitScopeJson(parseMembershipBenefitScopeJson(field('BenefitScopeJson'))),
  };
}

export function membershipFormOf(program: MembershipProgram | null | undefined): MembershipForm {
  const p = program ?? {};
  const custom = parseMembershipCustomTiers(p.settingsJson);
  const customTier = (type: CustomMembershipType): MembershipTierForm => {
    const tier = custom[type];
    return {
      enabled: tier.enabled,
      name: tier.name,
      fee: text(tier.feeRupees),
      durationDays: String(tier.durationDays),
      discountKind: tier.discountKind,
      stackMode: tier.discountStackMode,
      discountPercent: String(basisPointsToPercent(tier.discountPercentBasisPoints)),
      discountValue: text(tier.discountValueRupees),
      benefitScope: tier.benefitScope,
      scope: tier.benefitScopeJson,
    };
  };
  const card = parseMembershipPhysicalCardSettings(p.settingsJson);
  const warning = p.expiringSoonDays;
  return {
    enabled: p.enabled === true,
    tiers: { yearly: planTier(p, 'yearly'), lifetime: planTier(p, 'lifetime'), CUSTOM_1: customTier('CUSTOM_1'), CUSTOM_2: customTier('CUSTOM_2') },
    allowRenewBeforeExpiry: p.allowRenewBeforeExpiry ?? true,
    allowRenewAfterExpiry: p.allowRenewAfterExpiry ?? true,
    expiringSoonDays: String(typeof warning === 'number' && Number.isFinite(warning) ? warning : MIN_EXPIRING_SOON_DAYS),
    physicalCardEnabled: card.enabled,
    physicalCardRequired: card.required,
  };
}

/** A tier's discount as sent: the kind only while the tier is on, and only the value of its kind. */
function tierDiscount(tier: MembershipTierForm) {
  const on = tier.enabled;
  const percent = programmeNumber(tier.discountPercent);
  return {
    discountKind: on ? tier.discountKind : null,
    discountValueRupees: on && tier.discountKind === 'FIXED_DISCOUNT' ? rupeesOf(tier.discountValue) : null,
    discountPercentBasisPoints: on && tier.discountKind === 'PERCENT_DISCOUNT' ? percentToBasisPoints(percent ?? 0) : null,
    ...(on ? { discountStackMode: tier.stackMode } : {}),
  };
}

function trimmedOrNull(value: string): string | null {
  return value.trim() === '' ? null : value.trim();
}

function customTierBody(tier: MembershipTierForm) {
  const days = wholeOf(tier.durationDays);
  const discount = tierDiscount(tier);
  return {
    enabled: tier.enabled,
    name: trimmedOrNull(tier.name),
    durationDays: days === null ? null : Math.min(MAX_MEMBERSHIP_DAYS, Math.max(1, days)),
    feeRupees: rupeesOf(tier.fee),
    ...discount,
    benefitScope: tier.benefitScope,
    benefitScopeJson: tier.scope,
  };
}

export function membershipSaveBody(form: MembershipForm): ProgrammeSave<Record<string, unknown>> {
  const { tiers } = form;
  if (form.enabled && !MEMBERSHIP_TIER_TITLES.some(({ key }) => tiers[key].enabled)) return { problem: 'Turn on at least one membership tier' };
  const trimmedWindow = form.expiringSoonDays.trim();
  const window = trimmedWindow === '' ? NaN : Number(trimmedWindow);
  if (!Number.isFinite(window) || window < MIN_EXPIRING_SOON_DAYS) return { problem: 'Expiry reminder must be at least 30 days before end date' };
  const body: Record<string, unknown> = { enabled: form.enabled };
  for (const tier of ['yearly', 'lifetime'] as const) {
    const t = tiers[tier];
    const discount = tierDiscount(t);
    body[`${tier}Enabled`] = t.enabled;
    body[`${tier}Name`] = trimmedOrNull(t.name);
    body[`${tier}FeeRupees`] = rupeesOf(t.fee);
    body[`${tier}DiscountKind`] = discount.discountKind;
    body[`${tier}DiscountValueRupees`] = discount.discountValueRupees;
    body[`${tier}DiscountPercentBasisPoints`] = discount.discountPercentBasisPoints;
    if (discount.discountStackMode) body[`${tier}DiscountStackMode`] = discount.discountStackMode;
    body[`${tier}BenefitScope`] = t.benefitScope;
    body[`${tier}BenefitScopeJson`] = t.scope;
  }
  body.allowRenewBeforeExpiry = form.allowRenewBeforeExpiry;
  body.allowRenewAfterExpiry = form.allowRenewAfterExpiry;
  body.expiringSoonDays = Math.floor(window);
  body.physicalCardEnabled = form.physicalCardEnabled;
  body.physicalCardRequired = form.physicalCardEnabled && form.physicalCardRequired;
  body.customTier1 = customTierBody(tiers.CUSTOM_1);
  body.customTier2 = customTierBody(tiers.CUSTOM_2);
  return { body };
}
