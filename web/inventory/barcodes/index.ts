export {
  barcodesEqualExactly,
  barcodesEquivalentForLookup,
  normalizeShopBarcodeInput,
  SHOP_BARCODE_MAX_LENGTH,
  shopBarcodePrintPayload,
  stripEmbeddedCostCodePrefix,
  type ShopBarcodeFormat,
  type ShopBarcodePrintPayload,
} from './shopBarcode';
export { findItemByBarcode, type BarcodedItem } from './findItemByBarcode';
export {
  COST_CODE_ALPHABET,
  COST_CODE_PATTERN,
  filterCostCodeInput,
  generateAutoCostCode,
  NO_COST_CODE,
  normalizeCostCode,
  resolveItemCostCode,
  type ItemCostCodeInput,
} from './costCode';
export { resolveLabelBarcode } from './labelBarcode';
