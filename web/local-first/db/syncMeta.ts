import { LOCAL_HISTORY_WINDOW_DAYS } from './localStores';

/** The two bill counters of one fiscal year. */
export interface YearBillCounters {
  billSeq?: number;
  billSeqRetail?: number;
}

/** The cloud storage figures of the last pull. */
export interface SyncStorageFigures {
  usedBytes?: number;
  quotaBytes?: number;
  dataBytes?: number;
  fileBytes?: number;
  byCategory?: { category: string; count: number; bytes: number }[];
  lastMeasuredAt?: string | null;
  lastCloudBackupAt?: string | null;
}

/** The engine's bookkeeping record of one organisation on this device (store "meta"). */
export interface SyncMeta {
  /** Always the organisation identifier; set on every write. */
  id?: string;
  orgId: string;
  /** The server's change cursor of the last pull (an ISO time), sent as "since". */
  cursor: string | null;
  lastSyncAt: string | null;
  lastDeltaPullAt?: string | null;
  /** The user text of the last failed synchronisation run. */
  lastError: string | null;
  /** Last tax-bill sequence used or known in `fiscalYear`. */
  billSeq: number;
  /** Last retail-bill sequence used in `fiscalYear`; absent counts as 0. */
  billSeqRetail?: number;
  /** The fiscal-year label (YY-YY) the two counters belong to. */
  fiscalYear: string;
  /**
   * The highest tax and retail sequences this device has used or known in each fiscal year
   * it has billed in, so a clock set back into an earlier year (or forward and back again)
   * continues that year's series instead of issuing its numbers a second time.
   */
  billSeqByYear?: Record<string, YearBillCounters>;
  windowDays: number;
  storeCode?: string;
  invoiceSettings?: Record<string, unknown>;
  storage?: SyncStorageFigures;
  /** A full catalogue pull has completed for this organisation on this device. */
  catalogSynced?: boolean;
  deviceId?: string | null;
  /** The last sequence given to an outbox row of this organisation on this device. */
  outboxSeq?: number;
  /** The shop's expense categories as the cloud last listed them, for the expense form offline. */
  expenseCategories?: { id: string; name: string }[];
  /** The categories the shop added itself, as the last pull listed them, for the category list offline. */
  shopCategories?: { key: string; label: string }[];
}

/** The record the engine starts from when an organisation has none yet. */
export function newSyncMeta(orgId: string, fiscalYear: string): SyncMeta {
  return {
    orgId,
    cursor: null,
    lastSyncAt: null,
    lastError: null,
    billSeq: 0,
    billSeqRetail: 0,
    fiscalYear,
    windowDays: LOCAL_HISTORY_WINDOW_DAYS,
  };
}
