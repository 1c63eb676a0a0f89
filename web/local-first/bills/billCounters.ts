import type { SyncMeta, YearBillCounters } from '../db/syncMeta';

export type BillCounters = Pick<SyncMeta, 'billSeq' | 'billSeqRetail' | 'fiscalYear' | 'billSeqByYear'>;

/**
 * The counter fields a merge or an allocation writes back into the record: the current
 * year's two counters, and the other years' under `billSeqByYear` (left out while there are
 * none, so a device that never left its fiscal year keeps the record it always had).
 */
export type StoredBillCounters = Required<Omit<BillCounters, 'billSeqByYear'>> & Pick<BillCounters, 'billSeqByYear'>;

/** The store part of every local retail bill number. */
export const RETAIL_BILL_STORE_CODE = 'RTL';

const counterValue = (value: unknown): number =>
  typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.trunc(value) : 0;

const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

/** The per-year history of a record, with the record's own current counters folded in. */
function yearHistory(meta: Partial<BillCounters> | null | undefined): Record<string, Required<YearBillCounters>> {
  const history: Record<string, Required<YearBillCounters>> = {};
  const raise = (label: string, counters: unknown): void => {
    if (!isPlainObject(counters)) return;
    const before = history[label] ?? { billSeq: 0, billSeqRetail: 0 };
    history[label] = {
      billSeq: Math.max(before.billSeq, counterValue(counters.billSeq)),
      billSeqRetail: Math.max(before.billSeqRetail, counterValue(counters.billSeqRetail)),
    };
  };
  if (isPlainObject(meta?.billSeqByYear)) {
    for (const [label, counters] of Object.entries(meta.billSeqByYear)) raise(label, counters);
  }
  if (typeof meta?.fiscalYear === 'string') raise(meta.fiscalYear, meta);
  return history;
}

function joinHistories(...histories: Record<string, Required<YearBillCounters>>[]): Record<string, Required<YearBillCounters>> {
  const joined: Record<string, Required<YearBillCounters>> = {};
  for (const history of histories) {
    for (const [label, counters] of Object.entries(history)) {
      const before = joined[label];
      joined[label] = before
        ? { billSeq: Math.max(before.billSeq, counters.billSeq), billSeqRetail: Math.max(before.billSeqRetail, counters.billSeqRetail) }
        : { ...counters };
    }
  }
  return joined;
}

/** The record's counters moved to `label`, that year's highest sequences known, history kept. */
function countersIn(
  history: Record<string, Required<YearBillCounters>>,
  label: string,
  raise: YearBillCounters = {},
): StoredBillCounters {
  const known = history[label] ?? { billSeq: 0, billSeqRetail: 0 };
  const billSeq = Math.max(known.billSeq, counterValue(raise.billSeq));
  const billSeqRetail = Math.max(known.billSeqRetail, counterValue(raise.billSeqRetail));
  const others = Object.fromEntries(Object.entries(history).filter(([year]) => year !== label));
  return {
    billSeq,
    billSeqRetail,
    fiscalYear: label,
    billSeqByYear: Object.keys(others).length > 0 ? others : undefined,
  };
}

/**
 * The counters of fiscal year `label` as this device knows them: the highest sequences it
 * used or learnt in that year, whether it is the record's current year or one it billed in
 * before (a clock set back, or forward and back again).
 */
export function billCountersForYear(meta: Partial<BillCounters> | null | undefined, label: string): StoredBillCounters {
  return countersIn(yearHistory(meta), label);
}

/**
 * The record's counters once a bill of `label` has used `counters` (each at least what the
 * year already knew).
 */
export function withBillCounters(
  meta: Partial<BillCounters> | null | undefined,
  label: string,
  counters: YearBillCounters,
): StoredBillCounters {
  return countersIn(yearHistory(meta), label, counters);
}

/**
 * The counters after a pull: the tax counter is the larger of what the device knows of the
 * current fiscal year and the server's; the retail counter is the device's own (the server
 * keeps none). A new year starts from the server's tax counter; a year the device billed in
 * before continues where it left off.
 */
export function mergePulledBillCounter(
  stored: Partial<BillCounters> | null | undefined,
  serverBillSeq: unknown,
  currentLabel: string,
): StoredBillCounters {
  return withBillCounters(stored, currentLabel, { billSeq: counterValue(serverBillSeq) });
}

/**
 * The counters to keep when two copies of one organisation's record meet (the device's and
 * a stored snapshot's): a number once issued is never issued again, so each year's counters
 * take the larger value of the two copies; the current year is the copy's of the current
 * year (else ours).
 */
export function mergeStoredBillCounters(
  ours: Partial<BillCounters>,
  theirs: Partial<BillCounters>,
  currentLabel: string,
): StoredBillCounters {
  const history = joinHistories(yearHistory(ours), yearHistory(theirs));
  const label =
    ours.fiscalYear === currentLabel || theirs.fiscalYear === currentLabel
      ? currentLabel
      : typeof ours.fiscalYear === 'string'
        ? ours.fiscalYear
        : typeof theirs.fiscalYear === 'string'
          ? theirs.fiscalYear
          : currentLabel;
  return countersIn(history, label);
}

const LOCAL_BILL_NUMBER = /^([A-Z0-9]{1,4})\/(\d{2}-\d{2})\/(\d+)$/;

/**
 * The highest tax and retail sequences per fiscal year among bill numbers in the fiscal-year
 * format (retail ones under `retailStoreCode`); other numbers are passed over.
 */
export function highestBillSequences(
  billNumbers: Iterable<unknown>,
  retailStoreCode: string,
): Map<string, Required<YearBillCounters>> {
  const found = new Map<string, Required<YearBillCounters>>();
  for (const value of billNumbers) {
    if (typeof value !== 'string') continue;
    const match = LOCAL_BILL_NUMBER.exec(value.trim());
    if (!match) continue;
    const [, store, label, digits] = match as unknown as [string, string, string, string];
    const sequence = Number(digits);
    const known = found.get(label) ?? { billSeq: 0, billSeqRetail: 0 };
    if (store === retailStoreCode) known.billSeqRetail = Math.max(known.billSeqRetail, sequence);
    else known.billSeq = Math.max(known.billSeq, sequence);
    found.set(label, known);
  }
  return found;
}

/**
 * The record's counters raised to cover bills it may not know of (restored from a copy): the
 * counters of the record's fiscal year become at least the highest sequence of that year's
 * bills. (Other years need no mark: a bill of another year is numbered after the stored bills.)
 */
export function coverBillSequences(
  meta: Partial<BillCounters>,
  found: ReadonlyMap<string, Required<YearBillCounters>>,
  currentLabel: string,
): StoredBillCounters {
  const label = typeof meta.fiscalYear === 'string' ? meta.fiscalYear : currentLabel;
  return withBillCounters(meta, label, found.get(label) ?? {});
}
