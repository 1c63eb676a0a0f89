/** The parsed benefit scope of a plan: which lines a member's discount reaches. */
export interface MembershipBenefitScope {
  includeCategoryIds: string[];
  includeProductIds: string[];
  includeInventoryItemIds: string[];
  excludeCategoryIds: string[];
  excludeProductIds: string[];
  excludeInventoryItemIds: string[];
}

/** The stored form (plan settings and tiers). */
export interface StoredMembershipBenefitScope {
  categoryIds: string[];
  productIds: string[];
  inventoryItemIds: string[];
  excludeCategoryIds: string[];
  excludeProductIds: string[];
  excludeInventoryItemIds: string[];
}

const NO_IDS = Object.freeze([]) as unknown as string[];

/** The scope that reaches nothing by itself; its lists are frozen so no caller can fill the shared value. */
export const EMPTY_MEMBERSHIP_BENEFIT_SCOPE: Readonly<MembershipBenefitScope> = Object.freeze({
  includeCategoryIds: NO_IDS,
  includeProductIds: NO_IDS,
  includeInventoryItemIds: NO_IDS,
  excludeCategoryIds: NO_IDS,
  excludeProductIds: NO_IDS,
  excludeInventoryItemIds: NO_IDS,
});

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Non-blank strings, trimmed, first of each repeat kept; anything that is not a list gives none. */
export function cleanIdList(...values: unknown[]): string[] {
  const seen = new Set<string>();
  for (const value of values) {
    if (!Array.isArray(value)) continue;
    for (const entry of value) {
      if (typeof entry !== 'string') continue;
      const id = entry.trim();
      if (id !== '') seen.add(id);
    }
  }
  return [...seen];
}

/** Reads a stored scope. Older records spell include lists "categoryKeys" and "ids"; those are read too. */
export function parseMembershipBenefitScopeJson(stored: unknown): MembershipBenefitScope {
  if (!isPlainObject(stored)) return emptyLists();
  return {
    includeCategoryIds: cleanIdList(stored.categoryIds, stored.categoryKeys),
    includeProductIds: cleanIdList(stored.productIds, stored.ids),
    includeInventoryItemIds: cleanIdList(stored.inventoryItemIds),
    excludeCategoryIds: cleanIdList(stored.excludeCategoryIds),
    excludeProductIds: cleanIdList(stored.excludeProductIds),
    excludeInventoryItemIds: cleanIdList(stored.excludeInventoryItemIds),
  };
}

function emptyLists(): MembershipBenefitScope {
  return {
    includeCategoryIds: [],
    includeProductIds: [],
    includeInventoryItemIds: [],
    excludeCategoryIds: [],
    excludeProductIds: [],
    excludeInventoryItemIds: [],
  };
}

/** The stored form, always with the six keys. */
export function serializeMembershipBenefitScopeJson(scope: Partial<MembershipBenefitScope> | null | undefined): StoredMembershipBenefitScope {
  return {
    categoryIds: cleanIdList(scope?.includeCategoryIds),
    productIds: cleanIdList(scope?.includeProductIds),
    inventoryItemIds: cleanIdList(scope?.includeInventoryItemIds),
    excludeCategoryIds: cleanIdList(scope?.excludeCategoryIds),
    excludeProductIds: cleanIdList(scope?.excludeProductIds),
    excludeInventoryItemIds: cleanIdList(scope?.excludeInventoryItemIds),
  };
}

/** Every include identifier in one list, without repeats. */
export function scopeIdsForIncludeScope(scope: Partial<MembershipBenefitScope> | null | undefined): string[] {
  return cleanIdList(scope?.includeCategoryIds, scope?.includeProductIds, scope?.includeInventoryItemIds);
}
