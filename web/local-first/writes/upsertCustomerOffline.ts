import { createRecordOffline } from './createRecordOffline';

/** A new customer recorded on the device and queued as "customer.upsert"; answers its identifier. */
export function upsertCustomerOffline(orgId: string, request: Record<string, unknown>): Promise<string> {
  return createRecordOffline('customers', 'customer.upsert', orgId, request);
}
