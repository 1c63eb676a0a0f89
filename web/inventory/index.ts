export * from './sectors';
export * from './categories';
export * from './variants';
export * from './records';
export * from './pricing';
export * from './stock';
export * from './barcodes';
export * from './pickers';
