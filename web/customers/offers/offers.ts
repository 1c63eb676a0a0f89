import { zonedDayTime } from '@/foundation/format/orgTodayKey';
import { round2 } from '@/foundation/money';

export const OFFER_TYPES = [
  'PERCENT',
  'FIXED_AMOUNT',
  'BILL_EXCLUDE_PERCENT',
  'BILL_EXCLUDE_FIXED',
  'CART_MIN_FLAT',
  'PRODUCT_PERCENT',
  'PRODUCT_FIXED',
  'CATEGORY_PERCENT',
  'CATEGORY_FIXED',
  'BUY_X_GET_Y',
  'BUY_X_GET_X',
] as const;

export type OfferDiscountType = (typeof OFFER_TYPES)[number];

export interface ShopOffer {
  id: string;
  name: string;
  description: string | null;
  discountType: string;
  discountValue: number;
  productIds?: string[];
  categoryKeys?: string[];
  minPurchaseRupees?: number | null;
  minPurchasePaise?: string | null;
  buyQuantity?: number | null;
  getQuantity?: number | null;
  startDate: string | null;
  endDate: string | null;
  isActive: boolean;
  applyToAllBranches: boolean;
  branchIds?: string[];
  usageCount?: number;
  totalDiscountPaise?: string;
}

export interface OfferDiscountTypeInfo {
  type: OfferDiscountType;
  label: string;
  hint: string;
}

/** The creation form's choices, in the form's order. */
export const OFFER_DISCOUNT_TYPES: readonly OfferDiscountTypeInfo[] = [
  { type: 'PERCENT', label: 'Whole cart — % off', hint: 'Value = percentage (10 means 10% off the entire bill)' },
  { type: 'FIXED_AMOUNT', label: 'Whole cart — flat ₹ off', hint: 'Value = rupees off the entire bill' },
  {
    type: 'BILL_EXCLUDE_PERCENT',
    label: 'Whole cart except selected — % off',
    hint: 'Pick products/categories below to exclude; discount applies to the rest of the bill',
  },
  {
    type: 'BILL_EXCLUDE_FIXED',
    label: 'Whole cart except selected — flat ₹ off',
    hint: 'Pick products/categories to exclude; flat discount is split across the other lines',
  },
  { type: 'CART_MIN_FLAT', label: 'Spend minimum — flat ₹ off', hint: 'Set minimum purchase below; value = rupees off when cart qualifies' },
  { type: 'PRODUCT_PERCENT', label: 'Specific products — % off', hint: 'Select products below; value = percentage off those lines' },
  // Per unit, as the customer is told ("off per unit of selected products").
  { type: 'PRODUCT_FIXED', label: 'Specific products — flat ₹ off', hint: 'Select products below; value = rupees off per unit of selected products' },
  { type: 'CATEGORY_PERCENT', label: 'Category — % off', hint: 'Select category; value = percentage off matching items' },
  { type: 'CATEGORY_FIXED', label: 'Category — flat ₹ off', hint: 'Select category; value = rupees off per unit in the selected category' },
  {
    type: 'BUY_X_GET_Y',
    label: 'Buy X Get Y free (any selected product)',
    hint: 'Bill must contain buy qty + free qty items; the cheapest ones become free',
  },
  { type: 'BUY_X_GET_X', label: 'Buy X Get X free (same item)', hint: 'Same item only — bill must contain buy qty + free qty of it' },
];

export function isPercentType(type: string): boolean {
  return type.includes('PERCENT');
}
export function isBuyGetType(type: string): boolean {
  return type === 'BUY_X_GET_Y' || type === 'BUY_X_GET_X';
}
export function isProductType(type: string): boolean {
  return type === 'PRODUCT_PERCENT' || type === 'PRODUCT_FIXED';
}
export function isCategoryType(type: string): boolean {
  return type === 'CATEGORY_PERCENT' || type === 'CATEGORY_FIXED';
}
export function isBillExcludeType(type: string): boolean {
  return type === 'BILL_EXCLUDE_PERCENT' || type === 'BILL_EXCLUDE_FIXED';
}

function num(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(n) ? n : 0;
}

/** "₹1,250.00": rupees with two decimals and Indian grouping. */
function rupees(value: number): string {
  return `₹${round2(value).toLocaleString('en-IN', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
}

function minimumRupees(offer: Pick<ShopOffer, 'minPurchaseRupees' | 'minPurchasePaise'>): number {
  if (offer.minPurchaseRupees !== undefined && offer.minPurchaseRupees !== null) return num(offer.minPurchaseRupees);
  return num(offer.minPurchasePaise) / 100;
}

/** What the customer is told the offer gives. */
export function offerSummary(
  offer: Pick<ShopOffer, 'discountType' | 'discountValue' | 'minPurchaseRupees' | 'minPurchasePaise' | 'buyQuantity' | 'getQuantity'>,
): string {
  const v = num(offer.discountValue);
  const b = num(offer.buyQuantity);
  const g = num(offer.getQuantity);
  switch (offer.discountType) {
    case 'PERCENT':
      return `${v}% off the whole bill`;
    case 'FIXED_AMOUNT':
      return `${rupees(v)} off the whole bill`;
    case 'BILL_EXCLUDE_PERCENT':
      return `${v}% off bill (except selected products/categories)`;
    case 'BILL_EXCLUDE_FIXED':
      return `${rupees(v)} off bill (except selected products/categories)`;
    case 'CART_MIN_FLAT':
      return `${rupees(v)} off on bills above ${rupees(minimumRupees(offer))}`;
    case 'PRODUCT_PERCENT':
      return `${v}% off selected products`;
    case 'PRODUCT_FIXED':
      return `${rupees(v)} off per unit of selected products`;
    case 'CATEGORY_PERCENT':
      return `${v}% off the selected category`;
    case 'CATEGORY_FIXED':
      return `${rupees(v)} off per unit in the selected category`;
    case 'BUY_X_GET_Y':
      return `Buy ${b} get ${g} free (any selected product, needs ${b + g} in the bill)`;
    case 'BUY_X_GET_X':
      return `Buy ${b} get ${g} free (same item, needs ${b + g} in the bill)`;
    default:
      return offer.discountType.toLowerCase().replace(/_/g, ' ');
  }
}

/** The creation form as typed. */
export interface OfferDraft {
  name: string;
  description: string;
  discountType: OfferDiscountType;
  /** The typed value, percentage or rupees. */
  value: string;
  minPurchase: string;
  buyQuantity: string;
  getQuantity: string;
  productIds: string[];
  categoryKey: string;
  /** "YYYY-MM-DD" */
  startDate: string;
  endDate: string;
  applyToAllBranches: boolean;
  branchIds: string[];
}

function typedNumber(text: string): number {
  const n = Number(text.trim());
  return text.trim() !== '' && Number.isFinite(n) ? n : NaN;
}

/** The first check the draft fails, or null when it may be saved. */
export function offerFormProblem(draft: OfferDraft): string | null {
  const type = draft.discountType;
  const buyGet = isBuyGetType(type);
  if (draft.name.trim() === '') return 'Enter an offer name';
  if ((isProductType(type) || buyGet) && draft.productIds.length === 0) return 'Select at least one product for this offer';
  if (isBillExcludeType(type) && draft.productIds.length === 0 && draft.categoryKey === '')
    return 'Select at least one product or category to exclude from this offer';
  if (isCategoryType(type) && draft.categoryKey === '') return 'Select a category for this offer';
  if (type === 'CART_MIN_FLAT' && !(typedNumber(draft.minPurchase) > 0)) return 'Enter minimum purchase amount in rupees';
  const value = typedNumber(draft.value);
  if (!buyGet && !(value > 0)) return 'Enter a discount value greater than zero';
  if (!buyGet && isPercentType(type) && value > 100) return 'Percentage discount cannot be more than 100%';
  if (buyGet && !(typedNumber(draft.buyQuantity) > 0 && typedNumber(draft.getQuantity) > 0))
    return 'Buy quantity and free quantity must both be at least 1';
  if (!draft.applyToAllBranches && draft.branchIds.length === 0) return 'Select at least one branch or apply on all branches';
  return null;
}

function dayParts(day: string): [number, number, number] {
  const [y, m, d] = day.split('-').map(Number);
  return [y ?? 1970, (m ?? 1) - 1, d ?? 1];
}

/**
 * The start day's midnight in the shop's own zone: the days are the shop's calendar days, so an
 * offer made just after midnight applies at once even on a machine whose clock runs in UTC.
 */
export function offerStartIso(day: string, zone?: string | null): string {
  return zonedDayTime(day, zone).toISOString();
}

/** The end day's last millisecond in the shop's zone: the end day is part of the offer. */
export function offerEndIso(day: string, zone?: string | null): string {
  return zonedDayTime(day, zone, 23, 59, 59, 999).toISOString();
}

export interface OfferBody {
  name: string;
  description: string | null;
  discountType: OfferDiscountType;
  discountValue: number;
  productIds?: string[];
  categoryKeys?: string[];
  minPurchaseRupees?: number;
  buyQuantity?: number;
  getQuantity?: number;
  startDate: string;
  endDate: string;
  isActive: true;
  applyToAllBranches: boolean;
  branchIds?: string[];
}

export function buildOfferBody(draft: OfferDraft, zone?: string | null): OfferBody {
  const type = draft.discountType;
  const buyGet = isBuyGetType(type);
  const body: OfferBody = {
    name: draft.name.trim(),
    description: draft.description.trim() === '' ? null : draft.description.trim(),
    discountType: type,
    discountValue: buyGet ? 0 : typedNumber(draft.value),
    startDate: offerStartIso(draft.startDate, zone),
    endDate: offerEndIso(draft.endDate, zone),
    isActive: true,
    applyToAllBranches: draft.applyToAllBranches,
  };
  if ((isProductType(type) || buyGet || isBillExcludeType(type)) && draft.productIds.length > 0) body.productIds = [...draft.productIds];
  if ((isCategoryType(type) || isBillExcludeType(type)) && draft.categoryKey !== '') body.categoryKeys = [draft.categoryKey];
  if (type === 'CART_MIN_FLAT') body.minPurchaseRupees = typedNumber(draft.minPurchase);
  if (buyGet) {
    body.buyQuantity = typedNumber(draft.buyQuantity);
    body.getQuantity = typedNumber(draft.getQuantity);
  }
  if (!draft.applyToAllBranches) body.branchIds = [...draft.branchIds];
  return body;
}

/** The draft the form opens with: today in the shop's calendar to the same day a month on. */
export function defaultOfferDraft(todayKey: string, activeBranchId: string | null): OfferDraft {
  const [y, m, d] = dayParts(todayKey);
  const later = new Date(Date.UTC(y, m + 1, d));
  const end = later.toISOString().slice(0, 10);
  const allBranches = activeBranchId === null || activeBranchId === 'all';
  return {
    name: '',
    description: '',
    discountType: 'PERCENT',
    value: '10',
    minPurchase: '',
    buyQuantity: '2',
    getQuantity: '1',
    productIds: [],
    categoryKey: '',
    startDate: todayKey,
    endDate: end,
    applyToAllBranches: allBranches,
    branchIds: allBranches ? [] : [activeBranchId],
  };
}

export const OFFER_FILTERS = ['active', 'upcoming', 'expired', 'all'] as const;
export type OfferFilter = (typeof OFFER_FILTERS)[number];
