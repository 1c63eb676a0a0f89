import { createRecordOffline } from './createRecordOffline';

/** A purchase voucher recorded on the device and queued as "purchase.create"; answers its identifier. */
export function createPurchaseOffline(orgId: string, request: Record<string, unknown>): Promise<string> {
  return createRecordOffline('purchases', 'purchase.create', orgId, request);
}
