export {
  cartonCodeFromPartAndPack,
  cartonsFromPieces,
  normalizePartNumberInput,
  partNumberForVariant,
  splitPartNumberFieldInput,
  WHOLESALE_PACK_PRESETS,
} from './partNumbers';
export { resolvedCatalogBadges } from './catalogBadges';
export {
  CatalogPricingFields,
  CatalogPricingVariantFields,
  GST_CHOICES,
  type CatalogPricingValue,
  type VariantPricingChange,
} from './CatalogPricingFields';
export {
  PRODUCT_FORM_TEXTS,
  productSavedText,
  readSimilarProducts,
  SIMILAR_CHECK_DELAY_MS,
  SIMILAR_STALE_MS,
  viewExistingText,
  type SimilarProduct,
} from './productForm';
export { ProductFormDialog, type ProductFormDialogProps } from './ProductFormDialog';
export { WholesaleCatalogDialog, type WholesaleCatalogDialogProps } from './WholesaleCatalogDialog';
export { wholesaleCatalogRequest, validateWholesaleCatalog, WHOLESALE_CATALOG_TEXTS } from './wholesaleCatalog';
