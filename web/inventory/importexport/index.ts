export * from './csvImport';
export * from './inventoryExport';
