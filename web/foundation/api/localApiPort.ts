import type { ApiRequestInit } from './requestTypes';

/**
 * The hand-off to the local-first engine: which calls it answers from the device, and the few
 * look-ups the client asks of it. The engine plugs its own implementation in (loading its modules
 * on first use); until then nothing is answered locally and every call goes to the cloud.
 */
export interface LocalApiPort {
  /** This device keeps the shop's local store (always so inside the desktop shell). */
  keepsLocalStore(): boolean;
  shouldHandleLocally(path: string, method: string): boolean | Promise<boolean>;
  /** A write that the device records first and synchronises later. */
  isLocalFirstWrite(path: string, method: string): boolean | Promise<boolean>;
  /** Answers the call from the device, or throws an error whose message is the user text. */
  handleLocalApi(path: string, init: ApiRequestInit): Promise<unknown>;
  isSalesInvoiceDetailGet(path: string, method: string): boolean;
  isSalesInvoiceListGet(path: string, method: string): boolean;
  /** A sale recorded on this device and not yet synchronised, or null. */
  tryLoadLocalSaleDetail(path: string): Promise<unknown>;
  /** The cloud's list page with this device's unsynchronised sales merged in. */
  mergePendingLocalSalesIntoListPage(path: string, params: URLSearchParams, page: unknown): Promise<unknown>;
  /** The local store already holds stock rows of this organisation. */
  hasLocalInventoryRows(orgId: string): Promise<boolean>;
}

/** The local API's refusal for a call that only the cloud can answer. */
export const NEEDS_INTERNET_MESSAGE = 'This action needs internet. Reconnect to continue.';

export const noLocalApi: LocalApiPort = {
  keepsLocalStore: () => false,
  shouldHandleLocally: () => false,
  isLocalFirstWrite: () => false,
  handleLocalApi: async () => {
    throw new Error(NEEDS_INTERNET_MESSAGE);
  },
  isSalesInvoiceDetailGet: () => false,
  isSalesInvoiceListGet: () => false,
  tryLoadLocalSaleDetail: async () => null,
  mergePendingLocalSalesIntoListPage: async (_path, _params, page) => page,
  hasLocalInventoryRows: async () => false,
};

let port: LocalApiPort = noLocalApi;

export function getLocalApi(): LocalApiPort {
  return port;
}

/** Plugs the local-first engine in; null unplugs it. */
export function setLocalApi(next: LocalApiPort | null): void {
  port = next ?? noLocalApi;
}
