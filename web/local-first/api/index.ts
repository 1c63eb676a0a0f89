import { registerLocalFirstApi } from './localFirstApi';

export {
  invoiceKindFromSalesListPath,
  isLocalFirstWrite,
  isSalesInvoiceDetailGet,
  isSalesInvoiceListGet,
  shouldHandleLocally,
  type SalesListKind,
} from './localApiPaths';
export { handleLocalApi, ORGANIZATION_REQUIRED, type LocalApiDeps } from './handleLocalApi';
export { LOCAL_ROUTES, matchLocalRoute, type LocalRoute } from './localRoutes';
export { mergePendingLocalSalesIntoListPage, tryLoadLocalSaleDetail } from './salesRoutes';
export {
  canBillWhileViewingAllBranches,
  ensureClientBillingBranchId,
  resolveOfflineCheckoutUpi,
  SELECT_BRANCH_TEXT,
  type OfflineCheckoutUpi,
} from './branchScope';
export { resolveLocalCustomerEngagement, indianMobileDigits } from './customerRoutes';
export { localReturnableLines } from './returnRoutes';
export { purchaseTotalPaise } from './bookkeepingRoutes';
export { getLocalWriters, refusingWriters, setLocalWriters, type AttendanceScanInput, type LocalWriters } from './localWriters';
export { localFirstApi, registerLocalFirstApi } from './localFirstApi';

// Any page that loads the local-first engine has its calls answered from the device.
registerLocalFirstApi();
