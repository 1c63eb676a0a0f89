import { isShopSector, type SectorsInput, type ShopSector } from './shopSectors';

/** Placeholder examples of the product form, in the words of the shop's trade. */
export interface ProductFormExamples {
  productName: string;
  brand: string;
  supplier: string;
  variantValue: string;
  hsnSac: string;
  /** Also the unit field's starting value. */
  unit: string;
  sku: string;
  searchHint: string;
}

const EXAMPLES: Readonly<Record<ShopSector, ProductFormExamples>> = {
  AUTOMOTIVE: {
    productName: 'Brake pad set (front)',
    brand: 'Torqvex',
    supplier: 'Auto parts distributor',
    variantValue: 'Corvan LX (Maheta Motors)',
    hsnSac: '8708',
    unit: 'pcs',
    sku: 'BP-CLX-F01',
    searchHint: 'part name, number, brand, barcode…',
  },
  GROCERY: {
    productName: 'Basmati rice 1 kg',
    brand: 'Desi Harvest',
    supplier: 'FMCG wholesaler',
    variantValue: '1 kg',
    hsnSac: '10063020',
    unit: 'kg',
    sku: 'RICE-1KG',
    searchHint: 'item, pack size, barcode…',
  },
  PHARMACY: {
    productName: 'Paracetamol 500 mg strip',
    brand: 'Medicura',
    supplier: 'Pharma distributor',
    variantValue: '10 tablets',
    hsnSac: '3004',
    unit: 'strip',
    sku: 'PCM-500',
    searchHint: 'medicine, salt, batch, barcode…',
  },
  CLOTHING: {
    productName: 'Premium cotton T-shirt',
    brand: 'Urbanweave',
    supplier: 'Garment wholesaler',
    variantValue: 'M',
    hsnSac: '6109',
    unit: 'pcs',
    sku: 'TSH-M',
    searchHint: 'name, size, barcode, SKU…',
  },
  FOOTWEAR: {
    productName: 'Running shoes',
    brand: 'Stridemark',
    supplier: 'Footwear distributor',
    variantValue: 'UK 8',
    hsnSac: '6404',
    unit: 'pair',
    sku: 'RUN-08',
    searchHint: 'style, size, barcode…',
  },
  ELECTRONICS: {
    productName: '20W USB-C charger',
    brand: 'Voltline',
    supplier: 'Electronics distributor',
    variantValue: 'White',
    hsnSac: '8504',
    unit: 'pcs',
    sku: 'CHG-20W',
    searchHint: 'model, spec, barcode…',
  },
  HARDWARE: {
    productName: 'Stainless steel bolt M8',
    brand: 'Ironbolt',
    supplier: 'Hardware merchant',
    variantValue: '50 mm',
    hsnSac: '7318',
    unit: 'pcs',
    sku: 'BLT-M8-50',
    searchHint: 'size, grade, barcode…',
  },
  FURNITURE: {
    productName: 'Mesh back office chair',
    brand: 'Woodnest',
    supplier: 'Furniture dealer',
    variantValue: 'Black',
    hsnSac: '9401',
    unit: 'pcs',
    sku: 'CHR-MESH',
    searchHint: 'model, colour, barcode…',
  },
  STATIONERY: {
    productName: 'A4 ruled notebook 200 pages',
    brand: 'Inkleaf',
    supplier: 'Stationery wholesaler',
    variantValue: 'Single line',
    hsnSac: '4820',
    unit: 'pcs',
    sku: 'NB-A4-200',
    searchHint: 'title, pages, barcode…',
  },
  COSMETICS: {
    productName: 'Moisturizing face cream 50 g',
    brand: 'Glowessa',
    supplier: 'Beauty products distributor',
    variantValue: '50 g',
    hsnSac: '3304',
    unit: 'pcs',
    sku: 'CRM-50G',
    searchHint: 'product, shade, barcode…',
  },
  JEWELLERY: {
    productName: '22K gold chain',
    brand: 'Swarnika',
    supplier: 'Bullion supplier',
    variantValue: '10 g',
    hsnSac: '7113',
    unit: 'pcs',
    sku: 'GC-22K-10',
    searchHint: 'design, weight, tag…',
  },
  RESTAURANT: {
    productName: 'Paneer butter masala',
    brand: 'House kitchen',
    supplier: 'Local dairy',
    variantValue: 'Full plate',
    hsnSac: '9963',
    unit: 'serve',
    sku: 'PBM-FP',
    searchHint: 'dish, portion, code…',
  },
  GENERAL: {
    productName: 'Retail product',
    brand: 'Brand name',
    supplier: 'Supplier name',
    variantValue: 'Standard',
    hsnSac: '9983',
    unit: 'pcs',
    sku: 'SKU-001',
    searchHint: 'name, barcode, SKU…',
  },
  SERVICES: {
    productName: 'Consultation service',
    brand: 'In-house',
    supplier: '',
    variantValue: '60 min',
    hsnSac: '9983',
    unit: 'job',
    sku: 'SRV-01',
    searchHint: 'service name, code…',
  },
  OTHER: {
    productName: 'Product name',
    brand: 'Brand',
    supplier: 'Supplier',
    variantValue: 'Variant',
    hsnSac: '9983',
    unit: 'pcs',
    sku: 'SKU',
    searchHint: 'name, barcode…',
  },
};

/** The examples of the first recognised trade in the list; general retail when there is none. */
export function productFormExamplesForSectors(sectors: SectorsInput): ProductFormExamples {
  const list = typeof sectors === 'string' ? [sectors] : Array.isArray(sectors) ? sectors : [];
  const first = list.map((s) => (typeof s === 'string' ? s.trim() : s)).find(isShopSector);
  return EXAMPLES[first ?? 'GENERAL'];
}
