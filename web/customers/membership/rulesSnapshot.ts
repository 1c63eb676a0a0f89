import { rupeesToPaise, toWholePaise, type PaiseInput } from '@/foundation/money';
import { parseMembershipBenefitScopeJson, scopeIdsForIncludeScope } from './benefitScope';
import { parseMembershipCustomTiers } from './customTiers';
import { lifetimeTierName, membershipTierDisplayName, type MembershipProgram } from './membershipProgram';
import { isCustomMembershipType, type MembershipRulesSnapshot, type MembershipType } from './membershipTypes';

function paiseText(value: PaiseInput): string | null {
  return value === null || value === undefined || value === '' ? null : toWholePaise(value).toString();
}

/**
 * The rules copied onto a membership when it is sold on this device: the
 * plan's discount and scope as they stand now. Renewals keep the copy, so a
 * later change of the plan never changes what an existing member gets.
 */
export function membershipRulesSnapshotForType(
  program: MembershipProgram | null | undefined,
  type: MembershipType,
  membershipId: string | null,
): MembershipRulesSnapshot {
  const settings = program ?? {};
  if (isCustomMembershipType(type)) {
    const tier = parseMembershipCustomTiers(settings.settingsJson)[type];
    const scope = parseMembershipBenefitScopeJson(tier.benefitScopeJson);
    return {
      membershipId,
      type,
      name: tier.name,
      discountKind: tier.discountKind,
      discountStackMode: tier.discountStackMode,
      discountPercentBasisPoints: tier.discountPercentBasisPoints,
      discountValuePaise: tier.discountValueRupees === null ? null : rupeesToPaise(tier.discountValueRupees).toString(),
      benefitScope: tier.benefitScope,
      scopeIds: scopeIdsForIncludeScope(scope),
      benefitScopeConfig: scope,
    };
  }
  const yearly = type === 'YEARLY';
  const scope = parseMembershipBenefitScopeJson(yearly ? settings.yearlyBenefitScopeJson : settings.lifetimeBenefitScopeJson);
  const scopeKind = yearly ? settings.yearlyBenefitScope : settings.lifetimeBenefitScope;
  return {
    membershipId,
    type,
    name: yearly ? membershipTierDisplayName(settings, 'YEARLY') : lifetimeTierName(settings),
    discountKind: (yearly ? settings.yearlyDiscountKind : settings.lifetimeDiscountKind) ?? null,
    discountStackMode: (yearly ? settings.yearlyDiscountStackMode : settings.lifetimeDiscountStackMode) ?? 'ADD_ON',
    discountPercentBasisPoints:
      (yearly ? settings.yearlyDiscountPercentBasisPoints : settings.lifetimeDiscountPercentBasisPoints) ?? null,
    discountValuePaise: paiseText(yearly ? settings.yearlyDiscountValuePaise : settings.lifetimeDiscountValuePaise),
    benefitScope: typeof scopeKind === 'string' && scopeKind !== '' ? scopeKind : 'ENTIRE_BILL',
    scopeIds: scopeIdsForIncludeScope(scope),
    benefitScopeConfig: scope,
  };
}
