export * from './directPrinterConfig';
export * from './devicePrinterStorage';
export * from './printModes';
export * from './printerRegistry';
export * from './printerIp';
