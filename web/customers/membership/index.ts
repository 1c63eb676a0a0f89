export * from './membershipTypes';
export {
  cleanIdList,
  EMPTY_MEMBERSHIP_BENEFIT_SCOPE,
  parseMembershipBenefitScopeJson,
  scopeIdsForIncludeScope,
  serializeMembershipBenefitScopeJson,
  type MembershipBenefitScope,
  type StoredMembershipBenefitScope,
} from './benefitScope';
export {
  defaultMembershipCustomTiers,
  parseMembershipCustomTiers,
  type MembershipCustomTier,
  type MembershipCustomTiers,
} from './customTiers';
export {
  enabledMembershipTypesForProgram,
  lifetimeTierName,
  listEnabledMembershipTypes,
  membershipEnrollFeeRupees,
  membershipExpiringSoonDays,
  membershipProgramFromMeta,
  membershipTierDisplayName,
  membershipTierSubtitle,
  membershipUpgradeFeeRupees,
  normalizeRenewalDays,
  type LocalMembershipProgram,
  type MembershipProgram,
} from './membershipProgram';
export { membershipRulesSnapshotForType } from './rulesSnapshot';
export {
  buildMembershipUpsellLine,
  isMembershipUpsellLine,
  MEMBERSHIP_UPSELL_LINE_ID,
  membershipUpsellTotalRupees,
  productCartLines,
  type MembershipUpsellLine,
  type MembershipUpsellMode,
} from './upsellLine';
export {
  formatMembershipBenefitLabel,
  membershipDiscountTotalsLabel,
  type MembershipBenefitRule,
  type MembershipPricingLabels,
} from './membershipLabels';
export {
  MEMBERSHIP_CARD_NUMBER_MAX_LENGTH,
  normalizeMembershipCardNumber,
  parseMembershipPhysicalCardSettings,
  type MembershipPhysicalCardSettings,
} from './membershipCard';
export {
  computeOfflineMembershipPreview,
  type MembershipDiscountPreview,
  type MembershipPreviewItem,
  type MembershipPreviewLine,
} from './membershipPreview';
export { MembershipBadge, type MembershipBadgeProps } from './MembershipBadge';
