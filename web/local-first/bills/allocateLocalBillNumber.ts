import { getLocalDb } from '../db/getLocalDb';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import { newSyncMeta } from '../db/syncMeta';
import type { BillKind } from './billCodes';
import { fiscalYearLabel } from './fiscalYearLabel';
import { nextLocalBillSequence } from './nextLocalBillNumber';

/**
 * The next provisional number of a tax or retail bill, in the fiscal-year format whatever the
 * organisation's scheme (the cloud's number replaces it when the sale is pushed). In a new
 * fiscal year both counters start over, so each kind's first bill of the year is 0001.
 *
 * The counter is read and raised in one write of the organisation's record, so two bills
 * made at once (also from two windows) never get the same number.
 */
export async function allocateLocalBillNumber(
  orgId: string,
  kind: BillKind = 'TAX',
  options: { db?: LocalDbAdapter; date?: Date } = {},
): Promise<string> {
  const db = options.db ?? getLocalDb();
  const label = fiscalYearLabel(options.date ?? new Date());
  const retail = kind === 'RETAIL';
  let billNumber = '';
  await db.updateMeta(orgId, (current) => {
    const meta = current ?? newSyncMeta(orgId, label);
    const sameYear = meta.fiscalYear === label;
    const next = nextLocalBillSequence(meta, kind, label);
    billNumber = next.billNumber;
    return {
      ...meta,
      billSeq: retail ? (sameYear ? Number(meta.billSeq) || 0 : 0) : next.sequence,
      billSeqRetail: retail ? next.sequence : sameYear ? Number(meta.billSeqRetail) || 0 : 0,
      fiscalYear: label,
    };
  });
  return billNumber;
}
