import { formatINR } from '@/foundation/format';
import { paiseFromWire, paiseToRupees, paiseToRupeeText } from '@/foundation/money';
import { catalogCategoryLabel, catalogSubCategoryLabel, parseInventoryCategory, parseInventorySubcategory } from '../categories/categoryTree';
import { variantAttributeChips } from './variantDisplay';
import type { VariantView } from './variantView';

/** The selling price in whole paise; null when there is none or it is unreadable. */
function sellingPaise(value: VariantView['sellPaise']): bigint | null {
  if (value === null || value === undefined) return null;
  try {
    return paiseFromWire(value, 'sellPaise');
  } catch {
    return null;
  }
}

/**
 * One lower-cased text of everything a cashier may type to find a variant: names, sizes,
 * codes, category, extra fields and the price as paise, as "₹1,250", as "1250.00" and "1250".
 */
export function variantSearchHaystack(v: VariantView): string {
  const category = parseInventoryCategory(v.sectorMeta);
  const subCategory = parseInventorySubcategory(v.sectorMeta);
  const parts: unknown[] = [
    v.productName,
    v.name,
    v.brand,
    v.size,
    v.color,
    v.variantLabel,
    v.sku,
    v.barcode,
    v.unit,
    v.description,
    category && (catalogCategoryLabel(category) ?? category),
    subCategory && (catalogSubCategoryLabel(category, subCategory) ?? subCategory),
    ...variantAttributeChips(v).map((chip) => `${chip.label} ${chip.value}`),
  ];
  const paise = sellingPaise(v.sellPaise);
  if (paise !== null) {
    parts.push(paise.toString(), formatINR(paise), paiseToRupeeText(paise), String(paiseToRupees(paise)));
  }
  return parts
    .filter((p): p is string => typeof p === 'string' && p.trim() !== '')
    .join(' ')
    .toLowerCase();
}

/** Every word of the query must occur, as typed or without "₹" and ","; an empty query matches. */
export function matchesVariantSearch(haystack: string, query: string): boolean {
  const words = query.toLowerCase().split(/\s+/).filter((w) => w !== '');
  return words.every((word) => haystack.includes(word) || haystack.includes(word.replace(/[₹,]/g, '')));
}
