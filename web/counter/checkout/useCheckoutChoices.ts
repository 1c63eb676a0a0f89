'use client';

import { useQuery } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { useDebouncedValue } from '@/foundation/format';
import { round2, subtractAmount, multiplyAmount } from '@/foundation/money';
import { isEngagementModuleVisible } from '@/foundation/org';
import { parseMembershipPhysicalCardSettings, type MembershipProgram } from '@/customers/membership';
import type { CartLine } from '@/counter/cart';
import { isProductCartLine, type MembershipPricingPreview } from '@/counter/pricing';
import {
  automaticOfferChoice,
  discountableRupees,
  lineCatalogDiscountRupees,
  offerCartSignature,
  offerPreviewBody,
  OFFERS_PREVIEW_PATH,
  readOfferPreview,
  settleWhenNoOffers,
  UNSETTLED_OFFER_CHOICE,
  type OfferChoice,
  type OfferPreview,
  type OfferView,
} from './offerChoice';
import { readEngagementSummary, type EngagementSummary } from './customerBenefits';
import { NO_BENEFIT_CHOICES, type CustomerBenefitChoices } from './benefitReset';
import { membershipReadinessProblem, syncMembershipLine } from './membershipOnBill';

/** The pause after the last change of the product lines before the offers are asked again. */
export const OFFER_PREVIEW_DEBOUNCE_MS = 250;

export interface CheckoutChoicesInput {
  orgId: string | null;
  /** The bill may be priced against the cloud: one branch chosen. */
  enabled: boolean;
  view: OfferView;
  cart: readonly CartLine[];
  setCart: (cart: CartLine[]) => void;
  customerId: string | null;
  customerName: string;
  customerPhone: string;
  enabledModules: unknown;
  settings: unknown;
}

/** How far the offer question is answered, as the save checks read it. */
export type OfferStatus = 'loading' | 'dialog' | 'settled';

export interface CheckoutChoices {
  offerChoice: OfferChoice;
  chooseOffer: (choice: OfferChoice) => void;
  /** A held bill brings its own choice for the cart it brings back. */
  restoreOfferChoice: (cart: readonly CartLine[], choice: OfferChoice) => void;
  /** The preview's answer for the bill on screen, else null. */
  offerPreview: OfferPreview | null;
  offerLoading: boolean;
  offerFailed: boolean;
  offerStatus: OfferStatus;
  discountableRupees: number;
  hasProductLines: boolean;
  engagement: EngagementSummary | null;
  engagementLoading: boolean;
  program: MembershipProgram | null;
  /** The programme was read (a null programme then means none is set up). */
  programKnown: boolean;
  membershipPreview: MembershipPricingPreview | null;
  /** The member's discount label, for the totals. */
  membershipDiscountLabel: string | null;
  modules: { membership: boolean; loyalty: boolean; wallet: boolean; giftCards: boolean };
  choices: CustomerBenefitChoices;
  setChoices: (next: CustomerBenefitChoices) => void;
  /** Why a membership cannot be sold on this bill yet, or null. */
  membershipProblem: string | null;
  cardSettings: { enabled: boolean; required: boolean };
}

const NOTHING_APPLIES: OfferPreview = Object.freeze({ applicableOffers: [], offerDiscountRupees: 0, offerDetails: [], lineDiscountRupees: [] });

function record(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

function readMembershipPreview(answer: unknown): MembershipPricingPreview {
  const data = record(answer) ?? {};
  const amount = Number(data.membershipDiscountRupees);
  return {
    membershipDiscountRupees: Number.isFinite(amount) ? round2(Math.max(0, amount)) : 0,
    lineDiscountRupees: Array.isArray(data.lineDiscountRupees) ? data.lineDiscountRupees.map((value) => round2(Math.max(0, Number(value) || 0))) : [],
  };
}

/**
 * The bill's offer, the known customer's membership, points, wallet and gift card, and a
 * membership sold on the bill: the cloud's previews, the choices made at the counter and the
 * rules that reset them. The pricing and the save read what this answers.
 */
export function useCheckoutChoices(input: CheckoutChoicesInput): CheckoutChoices {
  const { orgId, enabled, view, cart, setCart, customerId } = input;
  const signature = offerCartSignature(cart);
  const productLines = cart.filter(isProductCartLine);
  const hasProductLines = productLines.length > 0;

  // The choice belongs to the product lines it was made for: another cart starts unsettled.
  // `nothingApplies`: the preview of these lines found no offer, so "no offer" needs no second question.
  const [stored, setStored] = useState<{ signature: string; choice: OfferChoice; nothingApplies?: boolean }>({
    signature: '',
    choice: UNSETTLED_OFFER_CHOICE,
  });
  const offerChoice = stored.signature === signature ? stored.choice : UNSETTLED_OFFER_CHOICE;
  const chooseOffer = useCallback((choice: OfferChoice) => setStored({ signature, choice }), [signature]);
  const restoreOfferChoice = useCallback(
    (restored: readonly CartLine[], choice: OfferChoice) => setStored({ signature: offerCartSignature(restored), choice }),
    [],
  );

  const body = useMemo(() => JSON.stringify(offerPreviewBody(cart, offerChoice)), [cart, offerChoice]);
  // The lines settle for a moment before they are asked about; a new choice is asked at once.
  const settledSignature = useDebouncedValue(signature, OFFER_PREVIEW_DEBOUNCE_MS);
  const previewOn = enabled && orgId !== null && hasProductLines;
  const current = previewOn && settledSignature === signature;
  const nothingApplies = stored.signature === signature && stored.nothingApplies === true && offerChoice.selectedOfferId === null;
  const offers = useQuery({
    queryKey: ['org', orgId, 'shop', 'offers-preview', body],
    queryFn: async () => readOfferPreview(await apiFetch(OFFERS_PREVIEW_PATH, { method: 'POST', body })),
    enabled: current && !nothingApplies,
    staleTime: 30_000,
    retry: false,
  });
  const offerPreview = current ? (nothingApplies ? NOTHING_APPLIES : (offers.data ?? null)) : null;
  const offerFailed = current && offers.isError;
  const offerLoading = previewOn && !offerFailed && offerPreview === null;
  const discountable = discountableRupees(cart);

  // Nothing applicable settles on "no offer"; the counter view picks its own offer.
  useEffect(() => {
    if (!offerPreview || offerChoice.offerSelectionSettled) return;
    const next =
      view === 'counter' ? automaticOfferChoice(offerPreview.applicableOffers, discountable) : settleWhenNoOffers(offerChoice, offerPreview);
    // The cloud's answer decides the choice the counter view makes for itself.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    if (next !== offerChoice) setStored({ signature, choice: next, nothingApplies: offerPreview.applicableOffers.length === 0 });
  }, [offerPreview, offerChoice, view, discountable, signature]);

  const offerStatus: OfferStatus = !previewOn || offerFailed
    ? 'settled'
    : offerLoading
      ? 'loading'
      : !offerChoice.offerSelectionSettled && (offerPreview?.applicableOffers.length ?? 0) > 0
        ? view === 'counter'
          ? 'loading'
          : 'dialog'
        : 'settled';

  const modules = {
    membership: isEngagementModuleVisible(input.enabledModules, input.settings, 'shop_membership'),
    loyalty: isEngagementModuleVisible(input.enabledModules, input.settings, 'shop_loyalty'),
    wallet: isEngagementModuleVisible(input.enabledModules, input.settings, 'shop_wallet'),
    giftCards: isEngagementModuleVisible(input.enabledModules, input.settings, 'shop_gift_cards'),
  };
  const anyEngagement = modules.membership || modules.loyalty || modules.wallet || modules.giftCards;

  const engagementQuery = useQuery({
    queryKey: queryKeys.modules.shop.engagement(orgId ?? '', customerId ?? ''),
    queryFn: async () => readEngagementSummary(await apiFetch(`/api/v1/shop/customers/${encodeURIComponent(customerId ?? '')}/engagement`)),
    enabled: orgId !== null && customerId !== null && anyEngagement,
    staleTime: 30_000,
    retry: false,
  });
  const engagement = customerId !== null ? (engagementQuery.data ?? null) : null;

  const programQuery = useQuery({
    queryKey: ['org', orgId, 'shop', 'membership-program'],
    queryFn: async () => (record(await apiFetch('/api/v1/shop/engagement/membership/program')) as MembershipProgram | null) ?? null,
    enabled: orgId !== null && modules.membership,
    staleTime: 60_000,
    retry: false,
  });
  const program = programQuery.data ?? null;

  // The member's discount is asked once the offers answered, on the lines after catalogue and offer.
  const memberItems = useMemo(() => {
    if (!offerPreview) return null;
    return productLines.map((line, index) => ({
      qty: line.qty,
      priceRupees: line.priceRupees,
      inventoryItemId: line.inventoryItemId ?? null,
      productId: line.productId ?? null,
      lineTotalRupees: round2(
        subtractAmount(
          subtractAmount(round2(multiplyAmount(line.qty, line.priceRupees)), lineCatalogDiscountRupees(line)),
          offerPreview.lineDiscountRupees[index] ?? 0,
        ),
      ),
    }));
    // productLines is derived from cart.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [offerPreview, cart]);
  const memberActive = engagement?.membership !== null && engagement?.membership !== undefined && engagement.membership.status !== 'NONE';
  const memberItemsText = memberItems ? JSON.stringify(memberItems) : '';
  const membershipQuery = useQuery({
    queryKey: queryKeys.modules.shop.membershipPreview(orgId ?? '', customerId ?? '', memberItemsText),
    queryFn: async () =>
      readMembershipPreview(
        await apiFetch(
          `/api/v1/shop/engagement/membership/preview?customerId=${encodeURIComponent(customerId ?? '')}&items=${encodeURIComponent(memberItemsText)}`,
        ),
      ),
    enabled: orgId !== null && customerId !== null && modules.membership && memberActive && memberItems !== null && memberItems.length > 0,
    staleTime: 10_000,
    retry: false,
  });
  const membershipPreview = memberActive && memberItems !== null ? (membershipQuery.data ?? null) : null;
  const membershipDiscountLabel = memberActive ? (engagement?.membership?.discountLabel ?? null) : null;

  // Points, wallet, gift card and a membership sale belong to the customer they were chosen for.
  const [storedChoices, setStoredChoices] = useState<{ customerId: string | null; choices: CustomerBenefitChoices }>({
    customerId: null,
    choices: NO_BENEFIT_CHOICES,
  });
  const choices = storedChoices.customerId === customerId ? storedChoices.choices : NO_BENEFIT_CHOICES;
  const setChoices = useCallback((next: CustomerBenefitChoices) => setStoredChoices({ customerId, choices: next }), [customerId]);

  const membershipProblem = membershipReadinessProblem({
    customerPicked: customerId !== null,
    customerPhone: input.customerPhone,
    customerName: input.customerName,
  });
  // While a sale is chosen and the customer is ready the cart holds exactly one membership line.
  const sale = choices.membershipSale;
  useEffect(() => {
    const next = syncMembershipLine(cart, modules.membership ? sale : { ...sale, mode: 'off' }, program, membershipProblem === null);
    if (next !== cart) setCart([...next]);
  }, [cart, sale, program, membershipProblem, modules.membership, setCart]);

  const cardSettings = parseMembershipPhysicalCardSettings(program?.settingsJson);

  return {
    offerChoice,
    chooseOffer,
    restoreOfferChoice,
    offerPreview,
    offerLoading,
    offerFailed,
    offerStatus,
    discountableRupees: discountable,
    hasProductLines,
    engagement,
    engagementLoading: customerId !== null && anyEngagement && engagementQuery.isLoading,
    program,
    programKnown: modules.membership && programQuery.isSuccess,
    membershipPreview,
    membershipDiscountLabel,
    modules,
    choices,
    setChoices,
    membershipProblem,
    cardSettings,
  };
}
