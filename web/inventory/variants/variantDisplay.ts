import { variantAxisLabel } from '../sectors/variantAxis';
import { attributeLabel } from './attributeLabel';
import { formatVariantSizeLine } from './variantSize';
import { cleanText, sizeAxisOf, type VariantView } from './variantView';

function subtitleParts(v: VariantView, showSize: boolean): string[] {
  const parts = [cleanText(v.color)];
  const label = cleanText(v.variantLabel);
  if (label) parts.push(label);
  else if (showSize) parts.push(formatVariantSizeLine(v.size, sizeAxisOf(v)));
  return parts.filter((p): p is string => p !== null);
}

/** Colour, then the variant label or the size line, joined with " · ". */
export function variantSubtitle(v: VariantView): string {
  return subtitleParts(v, true).join(' · ');
}

/** The subtitle printed on bills; the size line is left out when the shop hides sizes. */
export function variantSubtitleForInvoice(v: VariantView, showSize: boolean): string {
  return subtitleParts(v, showSize).join(' · ');
}

export function variantProductName(v: VariantView): string {
  return cleanText(v.productName) ?? cleanText(v.name) ?? 'Item';
}

/** "Kurta — Red — Size M": the product name and the subtitle parts. */
export function variantDisplayName(v: VariantView): string {
  const parts = subtitleParts(v, true);
  const name = variantProductName(v);
  return parts.length > 0 ? `${name} — ${parts.join(' — ')}` : name;
}

/** A second line that tells variants of one product apart. */
export function variantSecondaryHint(v: VariantView): string | null {
  const subtitle = variantSubtitle(v);
  if (subtitle !== '') return subtitle;
  const own = cleanText(v.name);
  if (own && own !== variantProductName(v)) return own;
  return cleanText(v.barcode) ?? cleanText(v.sku) ?? null;
}

export interface VariantChip {
  label: string;
  value: string;
}

/** Brand, size, colour, SKU, then every filled-in extra field. */
export function variantAttributeChips(v: VariantView): VariantChip[] {
  const chips: VariantChip[] = [];
  const add = (label: string, value: unknown) => {
    const text = typeof value === 'number' && Number.isFinite(value) ? String(value) : cleanText(value);
    if (text !== null) chips.push({ label, value: text });
  };
  const axis = sizeAxisOf(v);
  add('Brand', v.brand);
  add(axis === 'size' ? 'Size' : variantAxisLabel(axis), v.size);
  add('Colour', v.color);
  add('SKU', v.sku);
  for (const [key, value] of Object.entries(v.attributes ?? {})) add(attributeLabel(key), value);
  return chips;
}
