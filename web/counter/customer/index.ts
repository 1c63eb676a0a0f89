export {
  CUSTOMER_FIELD_TEXTS,
  customerPhoneChange,
  isWalkInPlaceholderCustomerName,
  linkedProfileName,
  resolveSaleCustomerFieldsForSubmit,
  validateInvoiceCustomerFields,
  type BillingView,
  type CustomerPhoneChange,
  type InvoiceCustomerFieldsInput,
  type SaleCustomerFieldsInput,
} from './customerFields';
