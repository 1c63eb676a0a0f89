export * from './supplierRules';
export { SuppliersPage } from './SuppliersPage';
export { SupplierPage, type SupplierLedgerBookInput } from './SupplierPage';
export { useCanManagePurchases, useSuppliers } from './useSuppliers';
