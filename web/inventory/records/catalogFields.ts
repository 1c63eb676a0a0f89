import type { CatalogDiscountKind } from '../pricing/resolveCatalogPricing';
import { isItemKind, type ItemKind } from '../sectors/itemKinds';
import { field, numberOrNull, type Row } from './recordFields';


/** The catalogue pricing fields a product carries and a variant may override (null: not set). */
export interface CatalogPricingRecord {
  discountKind: CatalogDiscountKind | null;
  discountValue: number | null;
  gstRatePercent: number | null;
}

export function readItemKind(value: unknown): ItemKind {
  return isItemKind(value) ? value : 'PRODUCT';
}

function readGstRate(value: unknown): number | null {
  const rate = numberOrNull(value);
  return rate !== null && rate >= 0 && rate <= 100 ? rate : null;
}

export function readCatalogPricingFields(row: Row): CatalogPricingRecord {
  const kind = field(row, 'discountKind');
  const discountKind = kind === 'PERCENT' || kind === 'FIXED' ? kind : null;
  return {
    discountKind,
    discountValue: numberOrNull(field(row, 'discountValue')),
    gstRatePercent: readGstRate(field(row, 'gstRatePercent')),
  };
}
