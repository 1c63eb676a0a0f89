import { getLocalDb } from '../db/getLocalDb';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import { newSyncMeta } from '../db/syncMeta';
import type { BillKind } from './billCodes';
import { fiscalYearLabel } from './fiscalYearLabel';
import { formatShopBillNumber } from './formatShopBillNumber';

/** The store part of every local retail bill number. */
export const RETAIL_BILL_STORE_CODE = 'RTL';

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
  let sequence = 0;
  let storeCode: string | undefined;
  await db.updateMeta(orgId, (current) => {
    const meta = current ?? newSyncMeta(orgId, label);
    const sameYear = meta.fiscalYear === label;
    const billSeq = sameYear ? Number(meta.billSeq) || 0 : 0;
    const billSeqRetail = sameYear ? Number(meta.billSeqRetail) || 0 : 0;
    sequence = (retail ? billSeqRetail : billSeq) + 1;
    storeCode = meta.storeCode;
    return {
      ...meta,
      billSeq: retail ? billSeq : sequence,
      billSeqRetail: retail ? sequence : billSeqRetail,
      fiscalYear: label,
    };
  });
  return formatShopBillNumber({
    storeCode: retail ? RETAIL_BILL_STORE_CODE : storeCode,
    fiscalYear: label,
    sequence,
  });
}
