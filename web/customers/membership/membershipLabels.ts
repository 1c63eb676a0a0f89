import { divideAmount, paiseToRupees, toNumber, type PaiseInput } from '@/foundation/money';
import { readCatalogNumber } from '@/inventory/pricing';

/** The rule fields a benefit label reads: a rules snapshot, a plan or a custom tier. */
export interface MembershipBenefitRule {
  discountKind?: string | null;
  discountStackMode?: string | null;
  discountPercentBasisPoints?: number | string | null;
  discountValuePaise?: PaiseInput;
  discountValueRupees?: number | null;
}

function fixedValueRupees(rule: MembershipBenefitRule): number {
  if (rule.discountValuePaise !== null && rule.discountValuePaise !== undefined) return paiseToRupees(rule.discountValuePaise);
  return readCatalogNumber(rule.discountValueRupees) ?? 0;
}

/** "5% off add-on", "₹100 off flat on rate"; null when the rule grants nothing. */
export function formatMembershipBenefitLabel(rule: MembershipBenefitRule | null | undefined): string | null {
  if (!rule?.discountKind) return null;
  const suffix = rule.discountStackMode === 'FLAT' ? ' flat on rate' : ' add-on';
  if (rule.discountKind === 'PERCENT_DISCOUNT') {
    const basisPoints = readCatalogNumber(rule.discountPercentBasisPoints) ?? 0;
    return basisPoints > 0 ? `${toNumber(divideAmount(basisPoints, 100))}% off${suffix}` : null;
  }
  if (rule.discountKind === 'FIXED_DISCOUNT') {
    const rupees = fixedValueRupees(rule);
    return rupees > 0 ? `₹${rupees} off${suffix}` : null;
  }
  return null;
}

export interface MembershipPricingLabels {
  membershipDiscountLabel?: string | null;
  membershipName?: string | null;
}

function trimmed(text: string | null | undefined): string | null {
  return typeof text === 'string' && text.trim() !== '' ? text.trim() : null;
}

/** The row label of the membership discount in totals and receipts. */
export function membershipDiscountTotalsLabel(pricing: MembershipPricingLabels | null | undefined): string {
  return `Membership discount · ${trimmed(pricing?.membershipDiscountLabel) ?? trimmed(pricing?.membershipName) ?? 'Membership card'}`;
}
