import { registerLocalWriters } from './registerLocalWriters';

export { writeOffline, type OfflineRecord } from './writeOffline';
export { createSaleOffline, WALK_IN_CUSTOMER_NAME } from './createSaleOffline';
export { createReturnOffline, overReturnText } from './createReturnOffline';
export { adjustStockOffline, STOCK_QUANTITY_TEXT } from './adjustStockOffline';
export { recordUdhaarPaymentOffline } from './recordUdhaarPaymentOffline';
export { createPurchaseOffline } from './createPurchaseOffline';
export { createExpenseOffline, isLikelyRepeatExpense, pendingLocalExpenses } from './createExpenseOffline';
export { upsertCustomerOffline } from './upsertCustomerOffline';
export { updateCustomerOffline } from './updateCustomerOffline';
export {
  ALREADY_MEMBER_TEXT,
  MEMBERSHIP_NOT_ENABLED_TEXT,
  RENEW_NEEDS_MEMBERSHIP_TEXT,
  sellMembershipOffline,
} from './sellMembershipOffline';
export {
  ALREADY_CHECKED_OUT_TEXT,
  applyBarcodeScanOffline,
  cleanAttendanceCode,
  INVALID_BARCODE_TEXT,
  STAFF_INACTIVE_TEXT,
  STAFF_NOT_RECOGNIZED_TEXT,
  type ScanFailureCode,
} from './applyBarcodeScanOffline';
export { registerLocalWriters } from './registerLocalWriters';

// Any page that loads the engine answers its local-first writes on the device.
registerLocalWriters();
