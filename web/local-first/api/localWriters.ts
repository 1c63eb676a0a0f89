/**
 * The writers that record a local-first write on the device. The route table calls them through
 * this port so every write route exists now; until the writers are plugged in, each refuses with
 * the needs-internet text, which the API client treats as "no local answer".
 */
import { NEEDS_INTERNET_MESSAGE } from '@/foundation/api';

export type LocalBody = Record<string, unknown>;

export interface AttendanceScanInput {
  orgId: string;
  userId: string;
  barcode: string;
  confirmCheckout: boolean;
  eventId?: string;
  deviceId: string | null;
}

export interface LocalWriters {
  createSaleOffline(orgId: string, body: LocalBody): Promise<unknown>;
  createReturnOffline(orgId: string, body: LocalBody): Promise<unknown>;
  recordUdhaarPaymentOffline(orgId: string, body: LocalBody): Promise<string>;
  createPurchaseOffline(orgId: string, body: LocalBody): Promise<string>;
  createExpenseOffline(orgId: string, body: LocalBody): Promise<string>;
  upsertCustomerOffline(orgId: string, body: LocalBody): Promise<string>;
  /** The edited customer, or null when the device has no such customer. */
  updateCustomerOffline(orgId: string, customerId: string, body: LocalBody): Promise<unknown>;
  adjustStockOffline(orgId: string, inventoryId: string, quantity: number): Promise<void>;
  sellMembershipOffline(orgId: string, body: LocalBody): Promise<unknown>;
  applyBarcodeScanOffline(input: AttendanceScanInput): Promise<unknown>;
}

const refuse = async (): Promise<never> => {
  throw new Error(NEEDS_INTERNET_MESSAGE);
};

export const refusingWriters: LocalWriters = {
  createSaleOffline: refuse,
  createReturnOffline: refuse,
  recordUdhaarPaymentOffline: refuse,
  createPurchaseOffline: refuse,
  createExpenseOffline: refuse,
  upsertCustomerOffline: refuse,
  updateCustomerOffline: refuse,
  adjustStockOffline: refuse,
  sellMembershipOffline: refuse,
  applyBarcodeScanOffline: refuse,
};

let writers: LocalWriters = refusingWriters;

export function getLocalWriters(): LocalWriters {
  return writers;
}

/** Plugs the device's writers in (any subset); null puts the refusing ones back. */
export function setLocalWriters(next: Partial<LocalWriters> | null): void {
  writers = next ? { ...refusingWriters, ...next } : refusingWriters;
}
