export { ALL_BRANCHES_SCAN_TEXT, CounterBill, SCAN_PLACEHOLDER, type CounterBillProps, type CounterBillState } from './CounterBill';
export { VariantPicker, type VariantPickerProps } from './VariantPicker';
export { fetchProductVariants, lookupBarcodeOnline, useBillingCatalog } from './useBillingCatalog';
export { NewBillScreen } from './NewBillScreen';
export { BillCheckoutPanels, SAVE_BUTTON_TEXT, SAVING_BUTTON_TEXT, type BillCheckoutPanelsProps } from './BillCheckoutPanels';
