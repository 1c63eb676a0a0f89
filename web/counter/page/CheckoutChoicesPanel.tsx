'use client';

import { BenefitsStrip, MembershipOnBillPanel, OfferPanel, type GiftCardLookup } from '@/counter/checkout';
import type { BillCheckout } from '../bill';
import type { BillingView } from './billingView';

export interface CheckoutChoicesPanelProps {
  checkout: Pick<BillCheckout, 'choices' | 'due' | 'template'>;
  view: BillingView;
  offerDialogRequest?: number;
  onOfferConfirmed?: () => void;
  onProblem: (text: string) => void;
  lookupGiftCard?: GiftCardLookup;
}

/** The offer, the known customer's benefits and the membership switch, in both views. */
export function CheckoutChoicesPanel({ checkout, view, offerDialogRequest, onOfferConfirmed, onProblem, lookupGiftCard }: CheckoutChoicesPanelProps) {
  const { choices, due, template } = checkout;
  const set = choices.setChoices;
  // "Bill total before redeem": the total with the points given back.
  const beforePoints = Math.max(0, due.billTotalRupees + due.loyaltyRedeemValueRupees);
  const pointValue = choices.engagement ? choices.engagement.loyalty.balancePoints * choices.engagement.loyalty.redeemValueRupees : 0;
  return (
    <div className="grid gap-3" data-testid="checkout-choices">
      <OfferPanel
        view={view}
        hasProductLines={choices.hasProductLines}
        loading={choices.offerLoading}
        failed={choices.offerFailed}
        preview={choices.offerPreview}
        choice={choices.offerChoice}
        onChoose={choices.chooseOffer}
        discountableRupees={choices.discountableRupees}
        template={template}
        {...(offerDialogRequest !== undefined ? { dialogRequest: offerDialogRequest } : {})}
        {...(onOfferConfirmed ? { onConfirmed: onOfferConfirmed } : {})}
      />
      <BenefitsStrip
        summary={choices.engagement}
        loading={choices.engagementLoading}
        benefits={choices.choices.benefits}
        onChange={(benefits) => set({ ...choices.choices, benefits })}
        modules={{ loyalty: choices.modules.loyalty, wallet: choices.modules.wallet, giftCards: choices.modules.giftCards }}
        billTotalRupees={beforePoints}
        fullPointsValueRupees={pointValue > 0 ? pointValue : null}
        template={template}
        formatDate={(iso) => new Date(iso).toLocaleDateString('en-IN', { day: 'numeric', month: 'short', year: 'numeric' })}
        {...(lookupGiftCard ? { lookupGiftCard } : {})}
      />
      {choices.modules.membership ? (
        <MembershipOnBillPanel
          program={choices.program}
          programKnown={choices.programKnown}
          engagement={choices.engagement}
          choices={choices.choices}
          onChange={set}
          problem={choices.membershipProblem}
          onProblem={onProblem}
          cardSettings={choices.cardSettings}
          template={template}
        />
      ) : null}
    </div>
  );
}
