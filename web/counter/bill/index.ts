export { ALL_BRANCHES_SCAN_TEXT, CounterBill, type CounterBillProps, type CounterBillState } from './CounterBill';
export { HITS_VIRTUAL_FROM, ScanBox, scanPlaceholder, type ScanBoxControl, type ScanBoxProps } from './ScanBox';
export { VariantPicker, type VariantPickerProps } from './VariantPicker';
export { fetchProductVariants, lookupBarcodeOnline, useBillingCatalog } from './useBillingCatalog';
export { NewBillScreen } from './NewBillScreen';
export { BillCheckoutPanels, SAVE_BUTTON_TEXT, SAVING_BUTTON_TEXT, type BillCheckoutPanelsProps } from './BillCheckoutPanels';
export { useBillCheckout, tenderErrorOf, type BillCheckout, type CheckoutSaved, type UseBillCheckoutOptions } from './useBillCheckout';
export { CartTable, CART_VIRTUAL_FROM_LINES, EMPTY_CART_TEXT, type CartTableColumns, type CartTableProps } from './CartTable';
export { PaymentQrAccountField, usePaymentQrAccount, PAYMENT_QR_ACCOUNT_LABEL, type BillPaymentQr } from './PaymentQrAccountField';
