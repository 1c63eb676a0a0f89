import type { PurchaseRequestLine } from './shopPurchase';

/** A similar product as the cloud names it for a new line. */
export interface SimilarProductChoice {
  productId: string;
  name: string;
  variantSummary: string[];
}

/** A stock variant that a new line could be linked to. */
export interface LinkableVariant {
  id: string;
  productId: string | null;
  label: string;
}

/** How one unlinked line updates inventory, as the dialog decided it. */
export type LineResolution =
  | { resolveAction: 'link_existing'; inventoryItemId: string; productName: string }
  | { resolveAction: 'add_variant'; productId: string; size: string | null; sellRupees: number | null }
  | { resolveAction: 'create_product'; size: string | null; sellRupees: number | null };

/** A name too short to compare, or one with no similar product, simply becomes a new product. */
export function resolvesWithoutAsking(name: string, similar: readonly SimilarProductChoice[]): boolean {
  return name.trim().length < 2 || similar.length === 0;
}

/**
 * The variants offered for "Link to existing variant": those of the similar products, or, when
 * none of them carries a product id, those whose name holds the line's name or is held in it.
 */
export function linkCandidates(name: string, similar: readonly SimilarProductChoice[], variants: readonly LinkableVariant[]): LinkableVariant[] {
  const ids = new Set(similar.map((s) => s.productId).filter(Boolean));
  if (ids.size > 0) return variants.filter((v) => v.productId !== null && ids.has(v.productId));
  const needle = name.trim().toLowerCase();
  return variants.filter((v) => {
    const label = v.label.toLowerCase();
    return needle !== '' && (label.includes(needle) || needle.includes(label));
  });
}

/** The request line with its resolution applied. */
export function applyResolution(line: PurchaseRequestLine, resolution: LineResolution): PurchaseRequestLine {
  switch (resolution.resolveAction) {
    case 'link_existing':
      return { ...line, resolveAction: 'link_existing', inventoryItemId: resolution.inventoryItemId, productName: resolution.productName, productId: null };
    case 'add_variant':
      return { ...line, resolveAction: 'add_variant', productId: resolution.productId, size: resolution.size ?? line.size, sellRupees: resolution.sellRupees ?? line.sellRupees };
    case 'create_product':
      return { ...line, resolveAction: 'create_product', productId: null, size: resolution.size ?? line.size, sellRupees: resolution.sellRupees ?? line.sellRupees };
  }
}
