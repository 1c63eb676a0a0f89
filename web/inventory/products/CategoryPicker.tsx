'use client';

import { catalogCategoryLabel, catalogSubCategoryLabel } from '../categories/categoryTree';
import { categoryOptionLabel, type ShopCategoryEntry } from '../categories/shopCategoryList';
import { FORM_SELECT_CLASS, FormField } from './formParts';

export interface CategoryPickerProps {
  categories: readonly ShopCategoryEntry[];
  categoryKey: string;
  subCategoryKey: string;
  /** A new category always clears the sub-category, which belongs to the old one. */
  onChange: (categoryKey: string, subCategoryKey: string) => void;
  /** The sub-category field's label. */
  subLabel: string;
  /**
   * "Uncategorized" as a choice of its own ("always"), or only standing in for a shop that has
   * no categories yet ("when-empty"), where the first category is preselected.
   */
  uncategorized: 'always' | 'when-empty';
}

// A category the cloud lists only from the stock filed under it carries its key as its label;
// the built-in name reads better then.
function categoryName(c: ShopCategoryEntry): string {
  return categoryOptionLabel(c.label === c.key ? { ...c, label: catalogCategoryLabel(c.key) ?? c.key } : c);
}

function subCategoryName(categoryKey: string, s: { key: string; label: string }): string {
  return s.label === s.key ? (catalogSubCategoryLabel(categoryKey, s.key) ?? s.key) : s.label;
}

/** The category and sub-category drop-downs of the product forms; custom categories are marked. */
export function CategoryPicker({ categories, categoryKey, subCategoryKey, onChange, subLabel, uncategorized }: CategoryPickerProps) {
  const subs = categories.find((c) => c.key === categoryKey)?.subcategories ?? [];
  return (
    <>
      <FormField label="Category">
        <select className={FORM_SELECT_CLASS} aria-label="Category" value={categoryKey} onChange={(e) => onChange(e.target.value, '')}>
          {(uncategorized === 'always' || categories.length === 0) && <option value="">Uncategorized</option>}
          {categories.map((c) => (
            <option key={c.key} value={c.key}>
              {categoryName(c)}
            </option>
          ))}
        </select>
      </FormField>
      <FormField label={subLabel}>
        <select
          className={FORM_SELECT_CLASS}
          aria-label={subLabel}
          value={subCategoryKey}
          disabled={subs.length === 0}
          onChange={(e) => onChange(categoryKey, e.target.value)}
        >
          <option value="">None</option>
          {subs.map((s) => (
            <option key={s.key} value={s.key}>
              {subCategoryName(categoryKey, s)}
            </option>
          ))}
        </select>
      </FormField>
    </>
  );
}
