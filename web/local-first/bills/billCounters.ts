import type { SyncMeta } from '../db/syncMeta';

export type BillCounters = Pick<SyncMeta, 'billSeq' | 'billSeqRetail' | 'fiscalYear'>;

const counterValue = (value: unknown): number =>
  typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.trunc(value) : 0;

/**
 * The tax counter after a pull: within the same fiscal year the larger of ours and the
 * server's; in a new year both counters start over from the server's tax counter (the server
 * keeps no retail counter).
 */
export function mergePulledBillCounter(
  stored: Partial<BillCounters> | null | undefined,
  serverBillSeq: unknown,
  currentLabel: string,
): Required<BillCounters> {
  const server = counterValue(serverBillSeq);
  if (stored?.fiscalYear === currentLabel) {
    return {
      billSeq: Math.max(counterValue(stored.billSeq), server),
      billSeqRetail: counterValue(stored.billSeqRetail),
      fiscalYear: currentLabel,
    };
  }
  return { billSeq: server, billSeqRetail: 0, fiscalYear: currentLabel };
}

/**
 * The counters to keep when two copies of one organisation's record meet (the device's and
 * a stored snapshot's): a number once issued is never issued again, so within one fiscal year
 * each counter takes the larger value; across years the copy of the current year wins.
 */
export function mergeStoredBillCounters(
  ours: Partial<BillCounters>,
  theirs: Partial<BillCounters>,
  currentLabel: string,
): Required<BillCounters> {
  const take = (m: Partial<BillCounters>): Required<BillCounters> => ({
    billSeq: counterValue(m.billSeq),
    billSeqRetail: counterValue(m.billSeqRetail),
    fiscalYear: typeof m.fiscalYear === 'string' ? m.fiscalYear : currentLabel,
  });
  if (ours.fiscalYear === theirs.fiscalYear) {
    return {
      billSeq: Math.max(counterValue(ours.billSeq), counterValue(theirs.billSeq)),
      billSeqRetail: Math.max(counterValue(ours.billSeqRetail), counterValue(theirs.billSeqRetail)),
      fiscalYear: take(ours).fiscalYear,
    };
  }
  if (theirs.fiscalYear === currentLabel) return take(theirs);
  return take(ours);
}
