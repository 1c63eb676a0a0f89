import {
  divideAmount,
  isAmountPresent,
  maxAmount,
  multiplyAmount,
  round2,
  subtractAmount,
  sumAmounts,
} from '@/foundation/money';
import type { CartLine } from '@/counter/cart';
import { formatInvoiceMoney, isProductCartLine, type AppliedOffer, type InvoiceMoneyTemplate } from '@/counter/pricing';
import { computeCatalogDiscountRupees, effectiveCatalogDiscountPercent } from '@/inventory/pricing';

export const OFFERS_PREVIEW_PATH = '/api/v1/shop/offers/preview';

export const OFFER_TEXTS = {
  empty: 'Add items to see the offers that apply.',
  loading: 'Checking offers…',
  failedFullView: 'Could not load offers — the bill will still be checked when you save.',
  failedCounterView: 'Could not load offers — discount may still apply when you save.',
  none: 'No offer applies to these items.',
  onlyOne: 'Only one offer per bill. Change anytime before saving.',
  wipes: 'This offer covers the full bill (total ₹0). Remove or change it to complete the sale.',
  wipeRefusal: 'This offer makes the total ₹0. Change or remove it to complete the sale',
  noOfferOption: 'No offer',
  dialogNoOffer: 'No offer — bill without promotion',
  apply: 'Apply selection',
  cancel: 'Cancel',
  remove: 'Remove',
} as const;

export interface ApplicableOffer {
  offerId: string;
  name: string;
  discountRupees: number;
}

export interface OfferPreview {
  applicableOffers: ApplicableOffer[];
  offerDiscountRupees: number;
  offerDetails: AppliedOffer[];
  lineDiscountRupees: number[];
}

export interface OfferChoice {
  /** null: no offer. */
  selectedOfferId: string | null;
  /** The cashier or the automatic rule has decided. */
  offerSelectionSettled: boolean;
}

export const UNSETTLED_OFFER_CHOICE: Readonly<OfferChoice> = Object.freeze({ selectedOfferId: null, offerSelectionSettled: false });
export const NO_OFFER_CHOICE: Readonly<OfferChoice> = Object.freeze({ selectedOfferId: null, offerSelectionSettled: true });

function num(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : NaN;
  return Number.isFinite(n) ? n : 0;
}

function record(value: unknown): Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

export function readOfferPreview(answer: unknown): OfferPreview {
  const data = record(answer);
  const offers = Array.isArray(data.applicableOffers) ? data.applicableOffers : [];
  return {
    applicableOffers: offers.flatMap((entry) => {
      const offer = record(entry);
      const offerId = typeof offer.offerId === 'string' ? offer.offerId : '';
      if (!offerId) return [];
      return [{ offerId, name: typeof offer.name === 'string' ? offer.name : 'Offer', discountRupees: round2(Math.max(0, num(offer.discountRupees))) }];
    }),
    offerDiscountRupees: round2(Math.max(0, num(data.offerDiscountRupees))),
    offerDetails: Array.isArray(data.offerDetails) ? (data.offerDetails.filter((entry) => typeof record(entry).name === 'string') as AppliedOffer[]) : [],
    lineDiscountRupees: Array.isArray(data.lineDiscountRupees) ? data.lineDiscountRupees.map((value) => round2(Math.max(0, num(value)))) : [],
  };
}

/** A line's catalogue discount in rupees, off the whole line (a granted percentage within the catalogue's). */
export function lineCatalogDiscountRupees(
  line: Pick<CartLine, 'qty' | 'priceRupees' | 'catalogDiscountKind' | 'catalogDiscountValue' | 'catalogDiscountPercentApplied'>,
): number {
  const value =
    line.catalogDiscountKind === 'PERCENT'
      ? effectiveCatalogDiscountPercent(line.catalogDiscountValue, line.catalogDiscountPercentApplied)
      : line.catalogDiscountValue;
  return computeCatalogDiscountRupees(line.qty, line.priceRupees, line.catalogDiscountKind, value);
}

/** The unit price the offer preview prices with: after the catalogue discount, for qty above 0. */
export function offerNetUnitPrice(qty: number, priceRupees: number, catalogDiscountRupees: number): number {
  if (!(qty > 0)) return priceRupees;
  const net = round2(maxAmount(0, subtractAmount(round2(multiplyAmount(qty, priceRupees)), catalogDiscountRupees)));
  return round2(divideAmount(net, qty));
}

export interface OfferPreviewBody {
  items: { name: string; qty: number; priceRupees: number; inventoryItemId: string | null; barcode: string | null }[];
  selectedOfferId: string | null;
  skipOffer: boolean;
}

export function offerPreviewBody(cart: readonly CartLine[], choice: OfferChoice): OfferPreviewBody {
  return {
    items: cart.filter(isProductCartLine).map((line) => ({
      name: line.name,
      qty: line.qty,
      priceRupees: offerNetUnitPrice(line.qty, line.priceRupees, lineCatalogDiscountRupees(line)),
      inventoryItemId: line.inventoryItemId ?? null,
      barcode: line.barcode ?? null,
    })),
    selectedOfferId: choice.offerSelectionSettled ? choice.selectedOfferId : null,
    skipOffer: choice.offerSelectionSettled && choice.selectedOfferId === null,
  };
}

/** What a change of these fields resets: the product lines as the offer reads them. */
export function offerCartSignature(cart: readonly CartLine[]): string {
  return JSON.stringify(cart.filter(isProductCartLine).map((line) => [line.inventoryItemId ?? line.name, line.qty, line.priceRupees]));
}

/** Σ over discountable lines of qty × price less the catalogue discount. */
export function discountableRupees(cart: readonly CartLine[]): number {
  return round2(
    sumAmounts(
      cart
        .filter((line) => isProductCartLine(line) && line.skipBillDiscounts !== true)
        .map((line) => subtractAmount(round2(multiplyAmount(line.qty, line.priceRupees)), lineCatalogDiscountRupees(line))),
    ),
  );
}

export function grossRupees(cart: readonly CartLine[]): number {
  return round2(sumAmounts(cart.filter(isProductCartLine).map((line) => multiplyAmount(line.qty, line.priceRupees))));
}

/** An offer that takes the whole bill away. */
export function offerWipesBill(offerDiscountRupees: number, discountable: number): boolean {
  return isAmountPresent(offerDiscountRupees) && offerDiscountRupees >= discountable - 0.005;
}

/**
 * The counter view's own choice: the first offer that leaves something to pay, else none.
 * Nothing applicable settles on no offer in both views.
 */
export function automaticOfferChoice(offers: readonly ApplicableOffer[], discountable: number): OfferChoice {
  const offer = offers.find((entry) => entry.discountRupees < discountable - 0.005);
  return { selectedOfferId: offer?.offerId ?? null, offerSelectionSettled: true };
}

/** The choice once a preview answered: settled on none when nothing applies, else as it stood. */
export function settleWhenNoOffers(choice: OfferChoice, preview: OfferPreview): OfferChoice {
  return preview.applicableOffers.length === 0 && !choice.offerSelectionSettled ? NO_OFFER_CHOICE : choice;
}

export function offerOptionLabel(offer: ApplicableOffer, template?: InvoiceMoneyTemplate | null): string {
  return `${offer.name} — − ${formatInvoiceMoney(offer.discountRupees, template)}`;
}

export interface OfferDialogTexts {
  title: string;
  text: string;
  /** The offer the dialog opens on, or null. */
  preselected: string | null;
}

export function offerDialogTexts(
  offers: readonly ApplicableOffer[],
  pendingOfferId: string | null,
  cart: readonly CartLine[],
): OfferDialogTexts {
  const several = offers.length > 1;
  const gross = grossRupees(cart);
  const pending = offers.find((offer) => offer.offerId === pendingOfferId);
  let text = several
    ? 'Only one offer can be used per bill. Pick which one to apply — you can change it anytime before saving.'
    : 'Only one offer can be used per bill. Apply it now, or bill without a promotion.';
  if (pending && pending.discountRupees >= gross - 0.005) {
    text = 'This offer covers the full bill and would make the total ₹0. Confirm it, or continue without an offer.';
  }
  const first = offers[0];
  const firstWipes = first ? offerWipesBill(first.discountRupees, discountableRupees(cart)) : false;
  return {
    title: several ? 'Choose one offer' : 'Apply this offer?',
    text,
    preselected: pendingOfferId ?? (first && !firstWipes ? first.offerId : null),
  };
}

export function offerPaneButton(offers: readonly ApplicableOffer[]): string | null {
  if (offers.length === 0) return null;
  return offers.length > 1 ? 'Compare offers' : 'Review offer';
}

export type OfferView = 'counter' | 'full';

export interface OfferPaneInput {
  view: OfferView;
  hasProductLines: boolean;
  loading: boolean;
  failed: boolean;
  preview: OfferPreview | null;
}

/** The one line the pane shows about offers, or null when the offers themselves are shown. */
export function offerPaneText(input: OfferPaneInput): string | null {
  if (!input.hasProductLines) return OFFER_TEXTS.empty;
  if (input.loading && !input.preview) return OFFER_TEXTS.loading;
  if (input.failed) return input.view === 'full' ? OFFER_TEXTS.failedFullView : OFFER_TEXTS.failedCounterView;
  if (input.preview && input.preview.applicableOffers.length === 0) return OFFER_TEXTS.none;
  return null;
}

export function offerTotalsLabel(offerName: string): string {
  return `Less Offer (${offerName})`;
}
