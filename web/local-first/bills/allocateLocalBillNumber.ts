import { getLocalDb } from '../db/getLocalDb';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import { newSyncMeta } from '../db/syncMeta';
import type { BillKind } from './billCodes';
import { withBillCounters } from './billCounters';
import { fiscalYearLabel } from './fiscalYearLabel';
import { nextLocalBillSequence, storedBillSequences } from './nextLocalBillNumber';

/**
 * The next provisional number of a tax or retail bill, in the fiscal-year format whatever the
 * organisation's scheme (the cloud's number replaces it when the sale is pushed). Each kind's
 * first bill of a fiscal year is 0001; a return to a year the device already billed in (the
 * clock set back, or forward and back again) continues after the highest number that year
 * has used, so no number of a year is ever issued twice.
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
  const before = await db.getMeta(orgId);
  const floor = before && before.fiscalYear !== label ? await storedBillSequences(db, orgId, label) : {};
  let billNumber = '';
  await db.updateMeta(orgId, (current) => {
    const meta = current ?? newSyncMeta(orgId, label);
    const known = withBillCounters(meta, label, floor);
    const next = nextLocalBillSequence(meta, kind, label, floor);
    billNumber = next.billNumber;
    return {
      ...meta,
      ...withBillCounters(meta, label, retail ? { ...known, billSeqRetail: next.sequence } : { ...known, billSeq: next.sequence }),
    };
  });
  return billNumber;
}
