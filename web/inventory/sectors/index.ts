export * from './shopSectors';
export * from './sectorCapabilities';
export * from './sizePresets';
export { normalizeVariantAxis, variantAxisLabel } from './variantAxis';
export * from './itemKinds';
export * from './productFormExamples';
