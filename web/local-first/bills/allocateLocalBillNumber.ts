import { getLocalDb } from '../db/getLocalDb';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import { isRecord } from '../db/isRecord';
import { newSyncMeta } from '../db/syncMeta';
import type { BillKind } from './billCodes';
import { highestBillSequences, RETAIL_BILL_STORE_CODE, withBillCounters } from './billCounters';
import { fiscalYearLabel } from './fiscalYearLabel';
import { formatShopBillNumber } from './formatShopBillNumber';


/**
 * The highest sequences of fiscal year `label` among the bills stored on this device, read only
 * when the clock has moved to another year than the counters': a record written before the
 * counters kept their years' history may not know what an earlier year already issued.
 */
async function storedSequences(db: LocalDbAdapter, orgId: string, label: string): Promise<{ billSeq: number; billSeqRetail: number }> {
  const sales = await db.getAll('sales', orgId);
  const found = highestBillSequences(
    sales.map((sale) => (isRecord(sale) ? sale.billNumber : null)),
    RETAIL_BILL_STORE_CODE,
  );
  return found.get(label) ?? { billSeq: 0, billSeqRetail: 0 };
}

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
  const floor = before && before.fiscalYear !== label ? await storedSequences(db, orgId, label) : null;
  let sequence = 0;
  let storeCode: string | undefined;
  await db.updateMeta(orgId, (current) => {
    const meta = current ?? newSyncMeta(orgId, label);
    const known = withBillCounters(meta, label, floor ?? {});
    sequence = (retail ? known.billSeqRetail : known.billSeq) + 1;
    storeCode = meta.storeCode;
    return {
      ...meta,
      ...withBillCounters(meta, label, retail ? { ...known, billSeqRetail: sequence } : { ...known, billSeq: sequence }),
    };
  });
  return formatShopBillNumber({
    storeCode: retail ? RETAIL_BILL_STORE_CODE : storeCode,
    fiscalYear: label,
    sequence,
  });
}
