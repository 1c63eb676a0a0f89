/** The browser-side database of the shop's working data. */
export const LOCAL_SHOP_DB_NAME = 'tessaron-local-shop';
export const LOCAL_SHOP_DB_VERSION = 2;

/** Every store is keyed by "id" and has this non-unique index on the record's organisation. */
export const ORG_INDEX_NAME = 'orgId';

/**
 * The ten stores of business records, in the order the snapshot lists them. Each holds
 * wrapper rows {id, orgId, data}.
 */
export const LOCAL_DATA_STORES = [
  'sales',
  'returns',
  'inventory',
  'customers',
  'credits',
  'creditEntries',
  'purchases',
  'expenses',
  'staff',
  'attendance',
] as const;
export type LocalDataStore = (typeof LOCAL_DATA_STORES)[number];

/** "meta" holds one `SyncMeta` per organisation, "outbox" the `OutboxRow`s themselves. */
export const LOCAL_STORE_NAMES = ['meta', 'outbox', ...LOCAL_DATA_STORES] as const;
export type LocalStoreName = (typeof LOCAL_STORE_NAMES)[number];

/** How many days of history every pull asks for. */
export const LOCAL_HISTORY_WINDOW_DAYS = 3650;

export function androidInvoiceWindowDays(): number {
  return LOCAL_HISTORY_WINDOW_DAYS;
}
