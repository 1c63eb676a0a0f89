export {
  filterIndexedOptions,
  indexVariantOptions,
  isOutOfStockOption,
  orderVariantOptions,
  variantOptionText,
  variantOptionView,
  variantPriceText,
  variantSelectOptionText,
  type VariantOption,
  type VariantSelectShow,
} from './variantOption';
export { useListboxKeyboard, type ListboxKeyboard, type ListboxKeyboardOptions } from './useListboxKeyboard';
export {
  VARIANT_SEARCH_TEXTS,
  VARIANT_SERVER_SEARCH_DELAY_MS,
  VariantSearchPicker,
  type VariantSearchPickerProps,
} from './VariantSearchPicker';
export { VariantSelect, type VariantSelectProps } from './VariantSelect';
export {
  orderProductVariants,
  PRODUCT_PICKER_TEXTS,
  productButtonText,
  ProductVariantPicker,
  productVariantOptionText,
  variantCountText,
  type PickerProduct,
  type ProductVariantPickerProps,
} from './ProductVariantPicker';
