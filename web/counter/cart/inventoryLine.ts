import { paiseToRupees } from '@/foundation/money';
// The inventory's pricing and record models only: the whole inventory would bring its pages,
// and through them the device's writers, into every module that reads a cart line.
import { cartCatalogDiscountSnapshot, enrichBillingProductCatalog, resolveCatalogPricing, type CatalogPricingInput } from '@/inventory/pricing';
import type { InventoryItem } from '@/inventory/records';
import type { CartLine } from './cartLine';
import { newLineId } from './cartOps';

/** A product of the catalogue list (GET /api/v1/shop/products) as the counter reads it. */
export interface BillingProduct extends CatalogPricingInput {
  id: string;
  name: string;
  itemKind?: string | null;
  categoryKey?: string | null;
  subCategoryKey?: string | null;
}

/** The product an item belongs to: the id on the row, else the one its product carries. */
export function inventoryProductId(item: Pick<InventoryItem, 'productId' | 'product'>): string | null {
  return item.productId ?? item.product?.id ?? null;
}

/** The item's product, completed with the product list's own record of it. */
export function billingProductOf(
  item: Pick<InventoryItem, 'productId' | 'product'>,
  products?: ReadonlyMap<string, BillingProduct> | null,
): (CatalogPricingInput & { name?: string; itemKind?: string | null }) | null {
  const id = inventoryProductId(item);
  const listed = id ? products?.get(id) ?? null : null;
  return enrichBillingProductCatalog<CatalogPricingInput & { name?: string; itemKind?: string | null }>(item.product, listed);
}

/** One unit of a stock item as a cart line, with the catalogue discount and GST rate copied at this moment. */
export function cartLineFromInventoryItem(
  item: InventoryItem,
  products?: ReadonlyMap<string, BillingProduct> | null,
  options: { qty?: number; makeId?: () => string } = {},
): CartLine {
  const product = billingProductOf(item, products);
  const productName = item.product?.name?.trim() || product?.name?.trim() || '';
  const gstRatePercent = resolveCatalogPricing(item, product).gstRatePercent;
  return {
    id: (options.makeId ?? newLineId)(),
    name: productName || item.name,
    qty: options.qty ?? 1,
    priceRupees: item.sellPaise === null ? 0 : paiseToRupees(item.sellPaise),
    inventoryItemId: item.id,
    productId: inventoryProductId(item),
    barcode: item.barcode,
    sku: item.sku,
    size: item.size,
    color: item.color,
    variantLabel: item.variantLabel,
    unit: item.unit,
    itemKind: item.product?.itemKind ?? product?.itemKind ?? 'PRODUCT',
    ...cartCatalogDiscountSnapshot(item, product),
    ...(gstRatePercent !== null ? { gstRatePercent } : {}),
  };
}
