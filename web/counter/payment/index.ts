export { isValidUpiVpa, shouldShowUpiQrOnInvoice, type UpiQrVisibilityInput } from './upiQr';
export { assertValidUpiVpa, buildUpiUri, cleanUpiVpa, INVALID_UPI_VPA_TEXT, type UpiUriInput } from './upiUri';
