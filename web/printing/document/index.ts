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
