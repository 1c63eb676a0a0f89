export { isValidUpiVpa, shouldShowUpiQrOnInvoice, type UpiQrVisibilityInput } from './upiQr';
