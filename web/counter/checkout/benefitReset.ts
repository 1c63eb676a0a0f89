import { NO_BENEFITS, type BenefitState } from './customerBenefits';
import { NO_MEMBERSHIP_SALE, type MembershipSaleChoice } from './membershipOnBill';

export interface CustomerBenefitChoices {
  benefits: BenefitState;
  membershipSale: MembershipSaleChoice;
  membershipCardNumber: string;
}

export const NO_BENEFIT_CHOICES: Readonly<CustomerBenefitChoices> = Object.freeze({
  benefits: NO_BENEFITS,
  membershipSale: NO_MEMBERSHIP_SALE,
  membershipCardNumber: '',
});

/** Another customer (or none) starts from no points, wallet, gift card or membership sale. */
export function benefitChoicesForCustomer(
  previousCustomerId: string | null,
  nextCustomerId: string | null,
  current: CustomerBenefitChoices,
): CustomerBenefitChoices {
  return previousCustomerId === nextCustomerId ? current : { ...NO_BENEFIT_CHOICES };
}

export interface SubmittedBenefits {
  loyaltyRedeemPoints?: number;
  walletPaymentRupees?: number;
  giftCardCode?: string;
}

/**
 * What a bill carries of the customer's benefits. Points and a gift card go only when the amount
 * collected took them off, which is so only while an agreeing quote valued them; otherwise the
 * customer paid in full and keeps both. The wallet amount is the counter's own, so it always goes.
 */
export function submittedBenefits(benefits: BenefitState, amountFromQuote: boolean): SubmittedBenefits {
  const out: SubmittedBenefits = {};
  if (amountFromQuote && benefits.loyaltyRedeemPoints > 0) out.loyaltyRedeemPoints = benefits.loyaltyRedeemPoints;
  if (benefits.walletPaymentRupees > 0) out.walletPaymentRupees = benefits.walletPaymentRupees;
  const code = benefits.giftCardCode.trim().toUpperCase();
  if (amountFromQuote && code) out.giftCardCode = code;
  return out;
}
