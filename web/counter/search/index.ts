export {
  filterInventoryByProduct,
  filterProductHits,
  formatVariantCount,
  groupedInventoryProducts,
  groupInventoryProducts,
  productKeyOf,
  searchesLocally,
  SEARCH_TEXTS,
  type ProductHit,
} from './productSearch';
export {
  PRODUCT_SEARCH_DEBOUNCE_MS,
  PRODUCT_SEARCH_PAGE,
  pickerProductsPageUrl,
  readPickerProductPage,
  searchProductsOnline,
  SEARCH_MODE_MAX_PAGES,
  SEARCH_MODE_PAGE,
} from './serverSearch';
export { InventoryProductSearch, PRODUCT_SEARCH_TEXTS, type InventoryProductSearchProps } from './InventoryProductSearch';
export { useScanBoxHits } from './useScanBoxHits';
export {
  inMenuChoice,
  MENU_ALL,
  menuCategoryChips,
  menuSubCategoryChips,
  readMenuCategories,
  usesMenuBilling,
  type MenuCategory,
  type MenuChip,
  type MenuChoice,
} from './menuChips';
