import { apportionRupees, divideAmount, minAmount, multiplyAmount, paiseToRupees, round2, sumAmounts } from '@/foundation/money';
import { parseInventoryCategory } from '@/inventory/categories';
import { catalogNumberOrZero, lookupCatalogItem, readCatalogNumber, type CatalogItemLookup } from '@/inventory/pricing';
import { cleanIdList, isPlainObject, type MembershipBenefitScope } from './benefitScope';
import type { CustomerEngagementSummary, MembershipRulesSnapshot } from './membershipTypes';

/** A cart line as the membership rule reads it. */
export interface MembershipPreviewLine {
  qty: number;
  priceRupees: number;
  /** The line after catalogue and offer discounts. */
  lineTotalRupees?: number | null;
  productId?: string | null;
  inventoryItemId?: string | null;
  categoryKey?: string | null;
}

/** What the rule needs of a stock row. */
export interface MembershipPreviewItem {
  sectorMeta?: unknown;
  productId?: string | null;
}

export interface MembershipDiscountPreview {
  membershipDiscountRupees: number;
  /** One share per input line, in input order. */
  lineDiscountRupees: number[];
}

const NO_DISCOUNT_STATUSES = new Set(['EXPIRED', 'SUSPENDED', 'CANCELLED', 'NONE']);

function text(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : null;
}


interface CompletedLine {
  categoryKey: string | null;
  productId: string | null;
  inventoryItemId: string | null;
  gross: number;
  net: number;
}

function completeLine(line: MembershipPreviewLine, items: CatalogItemLookup<MembershipPreviewItem> | null | undefined): CompletedLine {
  const inventoryItemId = text(line.inventoryItemId);
  const item = lookupCatalogItem(items, inventoryItemId);
  const gross = round2(multiplyAmount(catalogNumberOrZero(line.qty), catalogNumberOrZero(line.priceRupees)));
  const lineTotal = readCatalogNumber(line.lineTotalRupees);
  return {
    categoryKey: text(line.categoryKey) ?? (item ? parseInventoryCategory(item.sectorMeta) : null),
    productId: text(line.productId) ?? text(item?.productId),
    inventoryItemId,
    gross,
    net: lineTotal === null ? gross : round2(lineTotal),
  };
}

type Eligibility = (line: CompletedLine) => boolean;

function has(list: readonly string[], id: string | null): boolean {
  return id !== null && list.includes(id);
}

/** Which lines a snapshot's scope reaches. Only the named scopes reach anything. */
function eligibilityOf(rules: MembershipRulesSnapshot): Eligibility {
  const config: Partial<Record<keyof MembershipBenefitScope, unknown>> = isPlainObject(rules.benefitScopeConfig)
    ? rules.benefitScopeConfig
    : {};
  const scopeIds = cleanIdList(rules.scopeIds);
  const includeCategories = cleanIdList(config.includeCategoryIds);
  const includeProducts = cleanIdList(config.includeProductIds);
  const includeItems = cleanIdList(config.includeInventoryItemIds);
  const excludeCategories = cleanIdList(config.excludeCategoryIds);
  const excludeProducts = cleanIdList(config.excludeProductIds);
  const excludeItems = cleanIdList(config.excludeInventoryItemIds);
  switch (rules.benefitScope) {
    case 'ENTIRE_BILL':
    case 'ALL':
      return () => true;
    case 'ENTIRE_BILL_EXCLUDE':
      return (line) =>
        !has(excludeCategories, line.categoryKey) &&
        !has(excludeProducts, line.productId) &&
        !has(excludeItems, line.inventoryItemId) &&
        // A variant may be listed among the excluded products too.
        !has(excludeProducts, line.inventoryItemId);
    case 'PRODUCT':
      if (includeProducts.length > 0 || includeItems.length > 0) {
        return (line) =>
          has(includeProducts, line.productId) || has(includeItems, line.inventoryItemId) || has(includeProducts, line.inventoryItemId);
      }
      return (line) => has(scopeIds, line.productId ?? line.inventoryItemId);
    case 'CATEGORY': {
      const categories = includeCategories.length > 0 ? includeCategories : scopeIds;
      return (line) => has(categories, line.categoryKey);
    }
    default:
      return () => false;
  }
}

function discountOf(rules: MembershipRulesSnapshot, base: number): number {
  if (base <= 0) return 0;
  if (rules.discountKind === 'PERCENT_DISCOUNT') {
    const basisPoints = readCatalogNumber(rules.discountPercentBasisPoints) ?? 0;
    if (basisPoints <= 0) return 0;
    return round2(minAmount(base, divideAmount(multiplyAmount(base, basisPoints), 10000)));
  }
  if (rules.discountKind === 'FIXED_DISCOUNT') {
    const fixed = rules.discountValuePaise === null || rules.discountValuePaise === undefined ? 0 : paiseToRupees(rules.discountValuePaise);
    return round2(minAmount(base, Math.max(0, fixed)));
  }
  return 0;
}

function noDiscount(count: number): MembershipDiscountPreview {
  return { membershipDiscountRupees: 0, lineDiscountRupees: new Array<number>(count).fill(0) };
}

/**
 * A member's discount on a cart, per line, from the rules copied onto the
 * membership. The same computation answers the preview offline that the cloud
 * answers online, so a bill prices the same either way.
 */
export function computeOfflineMembershipPreview(
  engagement: CustomerEngagementSummary | null | undefined,
  lines: readonly MembershipPreviewLine[],
  itemsById?: CatalogItemLookup<MembershipPreviewItem> | null,
): MembershipDiscountPreview {
  const membership = engagement?.membership;
  const rules = membership?.rulesSnapshot;
  if (!membership || !isPlainObject(rules) || NO_DISCOUNT_STATUSES.has(String(membership.status ?? 'NONE'))) {
    return noDiscount(lines.length);
  }
  const completed = lines.map((line) => completeLine(line, itemsById));
  const isEligible = eligibilityOf(rules);
  const eligible = completed.map(isEligible);
  const eligibleLines = completed.filter((_, i) => eligible[i]);
  const flat = rules.discountStackMode === 'FLAT';
  const base = round2(sumAmounts(eligibleLines.map((line) => (flat ? line.gross : line.net))));
  const discount = discountOf(rules, base);
  const weight = round2(sumAmounts(eligibleLines.map((line) => line.net)));
  if (weight <= 0 || discount <= 0) return noDiscount(lines.length);

  // Shares by largest remainder: they add up to the discount (capped at what the
  // lines can take) and no line is discounted below zero.
  const shares = apportionRupees(
    completed.map((line, i) => (eligible[i] ? Math.max(0, line.net) : 0)),
    round2(minAmount(weight, discount)),
  );
  return { membershipDiscountRupees: round2(sumAmounts(shares)), lineDiscountRupees: shares };
}
