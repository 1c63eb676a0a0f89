import { sectorConfigs, type SectorCapability, type SectorsInput } from './shopSectors';

function unionInOrder<T>(lists: readonly (readonly T[] | undefined)[]): T[] {
  const seen = new Set<T>();
  for (const list of lists) for (const item of list ?? []) seen.add(item);
  return [...seen];
}

/** Every capability of the sectors, each once, in first-seen order. */
export function capabilitiesForSectors(sectors: SectorsInput): SectorCapability[] {
  return unionInOrder(sectorConfigs(sectors).map((c) => c.capabilities));
}

/** Every extra item field of the sectors, each once, in first-seen order. */
export function inventoryFieldsForSectors(sectors: SectorsInput): string[] {
  return unionInOrder(sectorConfigs(sectors).map((c) => c.inventoryFields));
}

function hasCapability(sectors: SectorsInput, capability: SectorCapability): boolean {
  return capabilitiesForSectors(sectors).includes(capability);
}

/** Products vary by size and colour (apparel, footwear). */
export function usesSizeColorMatrix(sectors: SectorsInput): boolean {
  return hasCapability(sectors, 'size_color_matrix');
}

export function hasServiceCatalog(sectors: SectorsInput): boolean {
  return hasCapability(sectors, 'service_catalog');
}

export function hasMenuBilling(sectors: SectorsInput): boolean {
  return hasCapability(sectors, 'menu');
}

export function hasRecipeConsumption(sectors: SectorsInput): boolean {
  return hasCapability(sectors, 'recipe_consumption');
}

/** What a new product's variants vary by, from the trades' capabilities. */
export function defaultVariantAxisForSectors(sectors: SectorsInput): 'size' | 'pack' | 'model' | 'variant' {
  if (usesSizeColorMatrix(sectors)) return 'size';
  if (hasCapability(sectors, 'weight_units')) return 'pack';
  if (hasCapability(sectors, 'serial_tracking')) return 'model';
  return 'variant';
}

/** Whether the product form starts with several variants. */
export function variantsExpectedForSectors(sectors: SectorsInput): boolean {
  return sectorConfigs(sectors).some((c) => c.variantsByDefault === true);
}
