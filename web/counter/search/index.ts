export {
  filterInventoryByProduct,
  filterProductHits,
  formatVariantCount,
  groupInventoryProducts,
  productKeyOf,
  searchesLocally,
  SEARCH_TEXTS,
  type ProductHit,
} from './productSearch';
