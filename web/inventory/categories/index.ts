export {
  ALL_BUILT_IN_CATEGORIES,
  BUILT_IN_CATEGORIES,
  CATEGORY_LIST_ENDING,
  LEGACY_CATEGORY_LABELS,
  type CatalogCategory,
  type CatalogSubCategory,
} from './builtInCategories';
export * from './categoryTree';
export * from './shopCategoryList';
