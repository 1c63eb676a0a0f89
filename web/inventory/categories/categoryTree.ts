import { sectorConfigs, type SectorsInput } from '../sectors/shopSectors';
import {
  ALL_BUILT_IN_CATEGORIES,
  BUILT_IN_CATEGORIES,
  CATEGORY_LIST_ENDING,
  LEGACY_CATEGORY_LABELS,
  type CatalogCategory,
} from './builtInCategories';

/** The built-in categories of the shop's trades; a key an earlier trade already has is skipped. */
export function categoriesForSectors(sectors: SectorsInput): CatalogCategory[] {
  const taken = new Set<string>();
  const result: CatalogCategory[] = [];
  for (const config of sectorConfigs(sectors)) {
    for (const category of BUILT_IN_CATEGORIES[config.id]) {
      if (taken.has(category.key)) continue;
      taken.add(category.key);
      result.push(category);
    }
  }
  return result;
}

function textKey(key: unknown): string {
  return typeof key === 'string' ? key.trim() : '';
}

/** The label of a category key over every trade, else its older label; null when unknown or empty. */
export function catalogCategoryLabel(key: unknown): string | null {
  const k = textKey(key);
  if (k === '') return null;
  const found = ALL_BUILT_IN_CATEGORIES.find((c) => c.key === k);
  if (found) return found.label;
  return Object.hasOwn(LEGACY_CATEGORY_LABELS, k) ? (LEGACY_CATEGORY_LABELS[k] as string) : null;
}

/**
 * The label of a subcategory: within the named category when it has the key, else the first
 * subcategory with that key in any category (sector order); null when unknown or empty.
 */
export function catalogSubCategoryLabel(categoryKey: unknown, subKey: unknown): string | null {
  const sub = textKey(subKey);
  if (sub === '') return null;
  const category = textKey(categoryKey);
  for (const c of ALL_BUILT_IN_CATEGORIES) {
    if (c.key !== category) continue;
    const found = c.subcategories.find((s) => s.key === sub);
    if (found) return found.label;
  }
  for (const c of ALL_BUILT_IN_CATEGORIES) {
    const found = c.subcategories.find((s) => s.key === sub);
    if (found) return found.label;
  }
  return null;
}

/** A category as the inventory filters and forms list it. */
export interface InventoryCategory {
  id: string;
  label: string;
  subcategories: { id: string; label: string }[];
}

function toInventoryCategory(category: Pick<CatalogCategory, 'key' | 'label' | 'subcategories'>): InventoryCategory {
  return {
    id: category.key,
    label: category.label,
    subcategories: category.subcategories.map((s) => ({ id: s.key, label: s.label })),
  };
}

/** The category tree of one trade or a list of them. */
export function inventoryCategoriesForSector(sectors: SectorsInput): InventoryCategory[] {
  return categoriesForSectors(sectors).map(toInventoryCategory);
}

/**
 * The category an item's key stands for: the trades' own entry; else, for a key of another
 * trade or an older catalogue, the general-retail entry with that key or a bare category with
 * the known label. Null for an empty or unknown key.
 */
export function resolveInventoryCategory(sectors: SectorsInput, key: unknown): InventoryCategory | null {
  const k = textKey(key);
  if (k === '') return null;
  const own = inventoryCategoriesForSector(sectors).find((c) => c.id === k);
  if (own) return own;
  const label = catalogCategoryLabel(k);
  if (label === null) return null;
  const general = BUILT_IN_CATEGORIES.GENERAL.find((c) => c.key === k);
  if (general) return toInventoryCategory(general);
  return toInventoryCategory({ key: k, label, subcategories: CATEGORY_LIST_ENDING });
}

export const UNCATEGORIZED_LABEL = 'Uncategorized';

/** The label of an item's category: "Uncategorized" when it has none, the key itself when unknown. */
export function inventoryCategoryLabel(sectors: SectorsInput, key: unknown): string {
  const k = textKey(key);
  if (k === '') return UNCATEGORIZED_LABEL;
  const own = inventoryCategoriesForSector(sectors).find((c) => c.id === k);
  return own?.label ?? catalogCategoryLabel(k) ?? k;
}

/** The label of an item's subcategory: "" when it has none, the key itself when unknown. */
export function inventorySubcategoryLabel(sectors: SectorsInput, categoryKey: unknown, subKey: unknown): string {
  const sub = textKey(subKey);
  if (sub === '') return '';
  const category = resolveInventoryCategory(sectors, categoryKey);
  const found = category?.subcategories.find((s) => s.id === sub);
  if (found) return found.label;
  return catalogSubCategoryLabel(categoryKey, sub) ?? sub;
}

function sectorMetaText(sectorMeta: unknown, member: string): string | null {
  if (sectorMeta === null || typeof sectorMeta !== 'object' || Array.isArray(sectorMeta)) return null;
  const value = Object.hasOwn(sectorMeta, member) ? (sectorMeta as Record<string, unknown>)[member] : undefined;
  if (typeof value !== 'string') return null;
  const trimmed = value.trim();
  return trimmed === '' ? null : trimmed;
}

/** An item's category key, kept in its sector fields. */
export function parseInventoryCategory(sectorMeta: unknown): string | null {
  return sectorMetaText(sectorMeta, 'category');
}

export function parseInventorySubcategory(sectorMeta: unknown): string | null {
  return sectorMetaText(sectorMeta, 'subCategory');
}
