export {
  CUSTOMER_FIELD_TEXTS,
  CUSTOMER_HINT_TEXTS,
  customerBillCountText,
  customerPhoneChange,
  fullFormHints,
  isWalkInPlaceholderCustomerName,
  linkedProfileName,
  resolveSaleCustomerFieldsForSubmit,
  validateInvoiceCustomerFields,
  type BillingView,
  type CustomerPhoneChange,
  type InvoiceCustomerFieldsInput,
  type SaleCustomerFieldsInput,
} from './customerFields';
export { CustomerPicker, type CustomerPickerProps } from './CustomerPicker';
export { CUSTOMER_LOOKUP_DELAY_MS, readLinkedCustomer, useCustomerByMobile, type LinkedCustomer } from './useCustomerLookup';
export { CUSTOMER_SEARCH_DEBOUNCE_MS, CustomerSearchList, type CustomerSearchListProps } from './CustomerSearchList';
