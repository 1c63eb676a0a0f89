/** The local-first engine as the API client's hand-off sees it. */
import { setLocalApi, type LocalApiPort } from '@/foundation/api';
import { getLocalDb } from '../db/getLocalDb';
import { isLocalSyncHub } from '../sync/syncHub';
import { handleLocalApi } from './handleLocalApi';
import { isRemovedStockRow } from './localRequest';
import { isLocalFirstWrite, isSalesInvoiceDetailGet, isSalesInvoiceListGet, shouldHandleLocally } from './localApiPaths';
import { isPurchaseDetailGet, isPurchaseListGet, mergePendingLocalPurchasesIntoListPage, tryLoadLocalPurchaseDetail } from './pendingPurchases';
import { mergePendingLocalSalesIntoListPage, tryLoadLocalSaleDetail } from './salesRoutes';

export const localFirstApi: LocalApiPort = {
  keepsLocalStore: () => isLocalSyncHub(),
  shouldHandleLocally,
  isLocalFirstWrite,
  handleLocalApi: (path, init) => handleLocalApi(path, init),
  // Purchases recorded here go the way pending sales go: opened from the device, and merged into
  // the cloud's first list page until the cloud holds them.
  isSalesInvoiceDetailGet: (path, method) => isSalesInvoiceDetailGet(path, method) || isPurchaseDetailGet(path, method),
  isSalesInvoiceListGet: (path, method) => isSalesInvoiceListGet(path, method) || isPurchaseListGet(path, method),
  tryLoadLocalSaleDetail: (path) => (isPurchaseDetailGet(path, 'GET') ? tryLoadLocalPurchaseDetail(path) : tryLoadLocalSaleDetail(path)),
  mergePendingLocalSalesIntoListPage: (path, params, page) =>
    isPurchaseListGet(path, 'GET') ? mergePendingLocalPurchasesIntoListPage(path, params, page) : mergePendingLocalSalesIntoListPage(path, params, page),
  hasLocalInventoryRows: async (orgId) => (await getLocalDb().getAll('inventory', orgId)).some((row) => !isRemovedStockRow(row)),
};

/** Plugs the device's answers into the API client. */
export function registerLocalFirstApi(): void {
  setLocalApi(localFirstApi);
}
