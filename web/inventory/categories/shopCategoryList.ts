import { catalogCategoryLabel } from './categoryTree';

/** One category of the shop's list: built-in or of the shop's own making. */
export interface ShopCategoryEntry {
  key: string;
  label: string;
  subcategories: { key: string; label: string }[];
  isCustom: boolean;
}

/** The shop's category list: its trades and every category it can file items under. */
export interface ShopCategoryList {
  businessTypes: string[];
  categories: ShopCategoryEntry[];
}

function record(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

function text(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim();
  return trimmed === '' ? null : trimmed;
}

function own(r: Record<string, unknown>, key: string): unknown {
  return Object.hasOwn(r, key) ? r[key] : undefined;
}

function readSub(value: unknown): { key: string; label: string } | null {
  const r = record(value);
  const key = r && text(own(r, 'key'));
  if (!r || !key) return null;
  return { key, label: text(own(r, 'label')) ?? key };
}

function readEntry(value: unknown): ShopCategoryEntry | null {
  const r = record(value);
  const key = r && text(own(r, 'key'));
  if (!r || !key) return null;
  const subs = own(r, 'subcategories');
  return {
    key,
    label: text(own(r, 'label')) ?? catalogCategoryLabel(key) ?? key,
    subcategories: Array.isArray(subs) ? subs.map(readSub).filter((s) => s !== null) : [],
    isCustom: own(r, 'isCustom') === true,
  };
}

/** Reads the category list answer; entries without a key are dropped, a broken answer is empty. */
export function readShopCategoryList(answer: unknown): ShopCategoryList {
  const r = record(answer);
  const types = r ? own(r, 'businessTypes') : undefined;
  const categories = r ? own(r, 'categories') : undefined;
  return {
    businessTypes: Array.isArray(types) ? types.map(text).filter((t) => t !== null) : [],
    categories: Array.isArray(categories) ? categories.map(readEntry).filter((c) => c !== null) : [],
  };
}

/** How the product form lists a category: the shop's own ones are marked. */
export function categoryOptionLabel(entry: Pick<ShopCategoryEntry, 'label' | 'isCustom'>): string {
  return entry.isCustom ? `${entry.label} (custom)` : entry.label;
}

export const CUSTOM_CATEGORY_MIN_LENGTH = 2;
export const ADD_CUSTOM_CATEGORY_TITLE = 'Add custom category';
export const ADD_CUSTOM_CATEGORY_HINT = 'Your own category appears everywhere — products, filters and reports.';
export const ADD_CUSTOM_CATEGORY_FAILED = 'Could not add the category';

/** The add button is on once the trimmed name has at least two characters. */
export function canAddCustomCategory(name: string): boolean {
  return name.trim().length >= CUSTOM_CATEGORY_MIN_LENGTH;
}

export function customCategoryAddedMessage(name: string): string {
  return `Category "${name.trim()}" added`;
}
