export {
  giftCardPaidRupees,
  invoiceUpiPayAmountRupees,
  receiptAmountDueRupees,
  receiptBillTotalRupees,
  receiptLinePayAmounts,
  reconciledReceiptPricing,
  splitPaymentUpiRupees,
  walletPaidRupees,
} from './billAmounts';
export * from './paperLayout';
export * from './receiptTexts';
export * from './receiptDocument';
export { buildGstA4Document, type GstA4Document, type GstA4DocumentInput } from './gstA4Document';
