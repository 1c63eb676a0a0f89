import { hasMenuBilling, hasServiceCatalog, type SectorsInput } from '@/inventory/sectors';

export interface MenuCategory {
  key: string;
  label: string;
  subcategories: { key: string; label: string }[];
}

/** The chosen chips: a category (null: all) and, within it, a sub-category (null: all of it). */
export interface MenuChoice {
  category: string | null;
  sub: string | null;
}

export interface MenuChip {
  key: string | null;
  label: string;
}

export const MENU_ALL: MenuChoice = { category: null, sub: null };

/** Stock kept for the kitchen, not sold from the menu. */
const HIDDEN_CATEGORIES = new Set(['raw', 'packaging']);

/** Menu billing: a trade that bills from a menu and keeps no service catalogue, with the inventory on. */
export function usesMenuBilling(sectors: SectorsInput, inventoryOn: boolean): boolean {
  return inventoryOn && hasMenuBilling(sectors) && !hasServiceCatalog(sectors);
}

/** The categories answer ({categories: [...]}) read leniently; rows without a key are dropped. */
export function readMenuCategories(answer: unknown): MenuCategory[] {
  const list = (answer as { categories?: unknown } | null)?.categories;
  if (!Array.isArray(list)) return [];
  const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');
  return list.flatMap((row: { key?: unknown; label?: unknown; subcategories?: unknown }) => {
    const key = text(row?.key);
    if (key === '') return [];
    const subs = Array.isArray(row.subcategories) ? row.subcategories : [];
    return [
      {
        key,
        label: text(row.label) || key,
        subcategories: subs.flatMap((sub: { key?: unknown; label?: unknown }) => {
          const subKey = text(sub?.key);
          return subKey === '' ? [] : [{ key: subKey, label: text(sub.label) || subKey }];
        }),
      },
    ];
  });
}

/** "All", then one chip per category except the kitchen's raw material and packaging. */
export function menuCategoryChips(categories: readonly MenuCategory[]): MenuChip[] {
  return [{ key: null, label: 'All' }, ...categories.filter((c) => !HIDDEN_CATEGORIES.has(c.key.toLowerCase())).map((c) => ({ key: c.key, label: c.label }))];
}

/** For a chosen category, "All <label>" and its sub-categories; none for "All". */
export function menuSubCategoryChips(categories: readonly MenuCategory[], category: string | null): MenuChip[] {
  const chosen = category === null ? undefined : categories.find((c) => c.key === category);
  if (!chosen) return [];
  return [{ key: null, label: `All ${chosen.label}` }, ...chosen.subcategories.map((s) => ({ key: s.key, label: s.label }))];
}

/** Whether a product with these keys is in the chosen chips. */
export function inMenuChoice(product: { categoryKey?: string | null; subCategoryKey?: string | null } | null | undefined, choice: MenuChoice): boolean {
  if (choice.category === null) return true;
  if ((product?.categoryKey ?? null) !== choice.category) return false;
  return choice.sub === null || (product?.subCategoryKey ?? null) === choice.sub;
}
