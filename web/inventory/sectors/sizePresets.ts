import { usesSizeColorMatrix } from './sectorCapabilities';
import { sectorConfigs, type SectorsInput, type ShopSector } from './shopSectors';

/** A quick-add row of the product form: one variant per size. */
export interface SizePreset {
  label: string;
  sizes: readonly string[];
}

const APPAREL: readonly SizePreset[] = [
  { label: 'Apparel S–XXL', sizes: ['S', 'M', 'L', 'XL', 'XXL'] },
  { label: 'Apparel XS–3XL', sizes: ['XS', 'S', 'M', 'L', 'XL', 'XXL', '3XL'] },
  { label: 'Waist 28–40', sizes: ['28', '30', '32', '34', '36', '38', '40'] },
  { label: 'Shoes 6–11', sizes: ['6', '7', '8', '9', '10', '11'] },
  { label: 'Kids 2–12y', sizes: ['2y', '4y', '6y', '8y', '10y', '12y'] },
];
const WEIGHED: readonly SizePreset[] = [
  { label: 'Weight packs', sizes: ['250g', '500g', '1kg', '2kg', '5kg'] },
  { label: 'Volume', sizes: ['100ml', '250ml', '500ml', '1L'] },
];
const MEASURED: readonly SizePreset[] = [
  { label: 'Dimensions', sizes: ['Small', 'Medium', 'Large'] },
  { label: 'Length ft', sizes: ['4ft', '6ft', '8ft', '10ft'] },
];
const DEVICES: readonly SizePreset[] = [
  { label: 'Storage', sizes: ['64GB', '128GB', '256GB', '512GB'] },
  { label: 'Screen', sizes: ['5.5"', '6.1"', '6.7"'] },
];
const COMMON: readonly SizePreset[] = [{ label: 'Common options', sizes: ['Small', 'Medium', 'Large', 'Standard'] }];

/** The product form's size presets for the shop's trades; the first rule that applies wins. */
export function sizePresetsForSectors(sectors: SectorsInput): readonly SizePreset[] {
  const ids = new Set<ShopSector>(sectorConfigs(sectors).map((c) => c.id));
  const among = (...wanted: ShopSector[]) => wanted.some((id) => ids.has(id));
  if (usesSizeColorMatrix(sectors)) return APPAREL;
  if (among('GROCERY', 'PHARMACY')) return WEIGHED;
  if (among('HARDWARE', 'FURNITURE')) return MEASURED;
  if (among('ELECTRONICS')) return DEVICES;
  return COMMON;
}
