import { setLocalWriters } from '../api/localWriters';
import { adjustStockOffline } from './adjustStockOffline';
import { applyBarcodeScanOffline } from './applyBarcodeScanOffline';
import { createExpenseOffline } from './createExpenseOffline';
import { createPurchaseOffline } from './createPurchaseOffline';
import { createReturnOffline } from './createReturnOffline';
import { createSaleOffline } from './createSaleOffline';
import { recordUdhaarPaymentOffline } from './recordUdhaarPaymentOffline';
import { sellMembershipOffline } from './sellMembershipOffline';
import { updateCustomerOffline } from './updateCustomerOffline';
import { upsertCustomerOffline } from './upsertCustomerOffline';

/** Plugs the device's writers into the local API's write routes. */
export function registerLocalWriters(): void {
  setLocalWriters({
    createSaleOffline,
    createReturnOffline,
    recordUdhaarPaymentOffline,
    createPurchaseOffline,
    createExpenseOffline,
    upsertCustomerOffline,
    updateCustomerOffline,
    async adjustStockOffline(orgId, inventoryId, quantity) {
      // The route answers the edited fields; the change's identifier is the outbox's.
      await adjustStockOffline(orgId, inventoryId, quantity);
    },
    sellMembershipOffline,
    applyBarcodeScanOffline,
  });
}
