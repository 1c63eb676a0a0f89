/**
 * The trades a shop can declare. The order matters wherever a first match wins (category
 * labels, presets), so it is part of the vocabulary.
 */
export const SHOP_SECTORS = [
  'CLOTHING',
  'FOOTWEAR',
  'GROCERY',
  'ELECTRONICS',
  'COSMETICS',
  'PHARMACY',
  'RESTAURANT',
  'HARDWARE',
  'FURNITURE',
  'STATIONERY',
  'JEWELLERY',
  'AUTOMOTIVE',
  'GENERAL',
  'SERVICES',
  'OTHER',
] as const;
export type ShopSector = (typeof SHOP_SECTORS)[number];

/** Capability words; the catalogue acts on some, other areas read the rest. */
export type SectorCapability =
  | 'udhaar'
  | 'weight_units'
  | 'expiry_tracking'
  | 'variants'
  | 'quotations'
  | 'serial_tracking'
  | 'warranty'
  | 'size_color_matrix'
  | 'batch_expiry'
  | 'basic_inventory'
  | 'hallmark'
  | 'service_catalog'
  | 'prescription_register'
  | 'menu'
  | 'kot'
  | 'recipe_consumption';

export interface ShopSectorConfig {
  id: ShopSector;
  label: string;
  description: string;
  capabilities: readonly SectorCapability[];
  /** Extra item fields the trade fills in; absent for trades without any. */
  inventoryFields?: readonly string[];
  /** Suggested expense categories of the trade. */
  expenseCategories: readonly string[];
  /** The trade usually sells one product in several variants. */
  variantsByDefault?: true;
}

const RETAIL_EXPENSES = ['Purchase', 'Inventory', 'Rent', 'Utilities', 'Staff wages', 'Marketing', 'Packaging', 'Miscellaneous'];
const PROJECT_GOODS_EXPENSES = ['Purchase', 'Inventory', 'Transport', 'Rent', 'Utilities', 'Staff wages', 'Maintenance', 'Miscellaneous'];
const APPAREL_FIELDS = ['brand', 'size', 'color', 'material', 'gender'];

export const SHOP_SECTOR_CONFIG: Readonly<Record<ShopSector, ShopSectorConfig>> = {
  CLOTHING: {
    id: 'CLOTHING',
    label: 'Clothing & Fashion',
    description: 'Apparel, textiles, ethnic wear',
    capabilities: ['size_color_matrix', 'udhaar'],
    inventoryFields: APPAREL_FIELDS,
    expenseCategories: RETAIL_EXPENSES,
    variantsByDefault: true,
  },
  FOOTWEAR: {
    id: 'FOOTWEAR',
    label: 'Footwear',
    description: 'Shoes, sandals, sports footwear',
    capabilities: ['size_color_matrix', 'udhaar'],
    inventoryFields: APPAREL_FIELDS,
    expenseCategories: RETAIL_EXPENSES,
    variantsByDefault: true,
  },
  GROCERY: {
    id: 'GROCERY',
    label: 'Grocery / Kirana',
    description: 'Daily essentials, FMCG, provisions',
    capabilities: ['udhaar', 'weight_units', 'expiry_tracking'],
    inventoryFields: ['weight', 'expiryDate'],
    expenseCategories: ['Purchase', 'Inventory', 'Rent', 'Utilities', 'Delivery', 'Staff wages', 'Packaging', 'Miscellaneous'],
  },
  ELECTRONICS: {
    id: 'ELECTRONICS',
    label: 'Electronics',
    description: 'Mobiles, appliances, accessories',
    capabilities: ['serial_tracking', 'warranty'],
    inventoryFields: ['serial', 'warrantyMonths'],
    expenseCategories: ['Purchase', 'Inventory', 'Rent', 'Utilities', 'Staff wages', 'Marketing', 'Delivery', 'Miscellaneous'],
  },
  COSMETICS: {
    id: 'COSMETICS',
    label: 'Cosmetics & Beauty',
    description: 'Skincare, makeup, personal care',
    capabilities: ['batch_expiry', 'udhaar'],
    inventoryFields: ['brand', 'shade', 'volume', 'batch', 'expiryDate'],
    expenseCategories: RETAIL_EXPENSES,
  },
  PHARMACY: {
    id: 'PHARMACY',
    label: 'Pharmacy',
    description: 'Medicines and medical supplies',
    capabilities: ['batch_expiry', 'prescription_register'],
    inventoryFields: ['batch', 'expiryDate'],
    expenseCategories: ['Purchase', 'Inventory', 'Rent', 'Utilities', 'Staff wages', 'Compliance', 'Delivery', 'Miscellaneous'],
  },
  RESTAURANT: {
    id: 'RESTAURANT',
    label: 'Restaurant / Cafe',
    description: 'Food service and hospitality',
    capabilities: ['menu', 'kot', 'recipe_consumption'],
    inventoryFields: ['recipeYield'],
    expenseCategories: ['Purchase', 'Kitchen supplies', 'Rent', 'Utilities', 'Staff wages', 'Packaging', 'Marketing', 'Miscellaneous'],
  },
  HARDWARE: {
    id: 'HARDWARE',
    label: 'Hardware / Building material',
    description: 'Tools, cement, plumbing, electrical goods',
    capabilities: ['variants', 'quotations'],
    inventoryFields: ['brand', 'size'],
    expenseCategories: PROJECT_GOODS_EXPENSES,
  },
  FURNITURE: {
    id: 'FURNITURE',
    label: 'Furniture & Home',
    description: 'Furniture, furnishing, home decor',
    capabilities: ['variants', 'quotations'],
    inventoryFields: ['brand', 'material', 'dimensions', 'color'],
    expenseCategories: PROJECT_GOODS_EXPENSES,
  },
  STATIONERY: {
    id: 'STATIONERY',
    label: 'Stationery & Books',
    description: 'Books, school and office supplies',
    capabilities: ['basic_inventory', 'udhaar'],
    inventoryFields: ['brand', 'author', 'publisher'],
    expenseCategories: ['Purchase', 'Inventory', 'Rent', 'Utilities', 'Staff wages', 'Packaging', 'Miscellaneous'],
  },
  JEWELLERY: {
    id: 'JEWELLERY',
    label: 'Jewellery',
    description: 'Gold, silver, imitation jewellery',
    capabilities: ['weight_units', 'hallmark'],
    inventoryFields: ['metal', 'purity', 'grossWeight', 'netWeight', 'size'],
    expenseCategories: ['Purchase', 'Inventory', 'Making charges', 'Rent', 'Utilities', 'Staff wages', 'Insurance', 'Miscellaneous'],
  },
  AUTOMOTIVE: {
    id: 'AUTOMOTIVE',
    label: 'Automotive & spare parts',
    description: 'Tyres, lubricants, OEM/aftermarket parts, accessories',
    capabilities: ['serial_tracking', 'variants', 'quotations'],
    inventoryFields: ['brand', 'partNumber', 'size'],
    expenseCategories: ['Purchase', 'Inventory', 'Transport', 'Rent', 'Utilities', 'Staff wages', 'Marketing', 'Miscellaneous'],
  },
  GENERAL: {
    id: 'GENERAL',
    label: 'General Retail',
    description: 'Mixed retail — a bit of everything',
    capabilities: ['basic_inventory'],
    expenseCategories: [
      'Purchase',
      'Inventory',
      'Rent',
      'Utilities',
      'Packaging',
      'Delivery',
      'Staff wages',
      'Marketing',
      'Maintenance',
      'Miscellaneous',
    ],
  },
  SERVICES: {
    id: 'SERVICES',
    label: 'Services',
    description: 'Repairs, salon, consulting and other services',
    capabilities: ['service_catalog'],
    inventoryFields: ['duration'],
    expenseCategories: ['Consumables', 'Rent', 'Utilities', 'Staff wages', 'Marketing', 'Travel', 'Miscellaneous'],
  },
  OTHER: {
    id: 'OTHER',
    label: 'Other / Custom',
    description: 'Tell us what your business actually is',
    capabilities: ['basic_inventory'],
    expenseCategories: ['Purchase', 'Inventory', 'Rent', 'Utilities', 'Staff wages', 'Marketing', 'Miscellaneous'],
  },
};

export const DEFAULT_SHOP_SECTOR: ShopSector = 'GENERAL';

/** True only for one of the fifteen sector identifiers. */
export function isShopSector(value: unknown): value is ShopSector {
  return typeof value === 'string' && (SHOP_SECTORS as readonly string[]).includes(value);
}

/** The record of a sector; anything unrecognised or empty reads as general retail. */
export function getShopSectorConfig(sector: unknown): ShopSectorConfig {
  return SHOP_SECTOR_CONFIG[isShopSector(sector) ? sector : DEFAULT_SHOP_SECTOR];
}

/** Sector arguments: one identifier or a list of them, as pages and answers hand them over. */
export type SectorsInput = string | readonly unknown[] | null | undefined;

/**
 * The sector texts of an argument: one identifier or a list, non-text and empty entries
 * dropped; nothing left means general retail.
 */
export function sectorList(sectors: SectorsInput): string[] {
  const entries = typeof sectors === 'string' ? [sectors] : Array.isArray(sectors) ? sectors : [];
  const texts = entries.filter((s): s is string => typeof s === 'string' && s.trim() !== '').map((s) => s.trim());
  return texts.length > 0 ? texts : [DEFAULT_SHOP_SECTOR];
}

/** The records of the sectors, in argument order, each resolved through `getShopSectorConfig`. */
export function sectorConfigs(sectors: SectorsInput): ShopSectorConfig[] {
  return sectorList(sectors).map(getShopSectorConfig);
}
