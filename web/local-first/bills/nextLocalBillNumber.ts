import { getLocalDb } from '../db/getLocalDb';
import { isRecord } from '../db/isRecord';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import type { SyncMeta, YearBillCounters } from '../db/syncMeta';
import type { BillKind } from './billCodes';
import { highestBillSequences, RETAIL_BILL_STORE_CODE, withBillCounters, type BillCounters } from './billCounters';
import { fiscalYearLabel } from './fiscalYearLabel';
import { formatShopBillNumber } from './formatShopBillNumber';

/**
 * The highest sequences of fiscal year `label` among the bills stored on this device, read only
 * when the clock has moved to another year than the counters': a record written before the
 * counters kept their years' history may not know what an earlier year already issued.
 */
export async function storedBillSequences(
  db: LocalDbAdapter,
  orgId: string,
  label: string,
): Promise<Required<YearBillCounters>> {
  const sales = await db.getAll('sales', orgId);
  const found = highestBillSequences(
    sales.map((sale) => (isRecord(sale) ? sale.billNumber : null)),
    RETAIL_BILL_STORE_CODE,
  );
  return found.get(label) ?? { billSeq: 0, billSeqRetail: 0 };
}

/**
 * The sequence and number the next bill of a kind takes after `meta`'s counters in fiscal
 * year `label` (with `floor`, the stored bills' highest sequences of that year, when known).
 */
export function nextLocalBillSequence(
  meta: (Partial<BillCounters> & Pick<SyncMeta, 'storeCode'>) | null,
  kind: BillKind,
  label: string,
  floor: YearBillCounters = {},
): { sequence: number; billNumber: string } {
  const retail = kind === 'RETAIL';
  const known = withBillCounters(meta, label, floor);
  const sequence = (retail ? known.billSeqRetail : known.billSeq) + 1;
  const billNumber = formatShopBillNumber({
    storeCode: retail ? RETAIL_BILL_STORE_CODE : meta?.storeCode,
    fiscalYear: label,
    sequence,
  });
  return { sequence, billNumber };
}

/**
 * The number the device's next bill of a kind will carry, read without taking it: the draft
 * shows it, and the save takes it (unless another bill was saved first).
 */
export async function peekLocalBillNumber(
  orgId: string,
  kind: BillKind = 'TAX',
  options: { db?: LocalDbAdapter; date?: Date } = {},
): Promise<string> {
  const db = options.db ?? getLocalDb();
  const label = fiscalYearLabel(options.date ?? new Date());
  const meta = await db.getMeta(orgId);
  const floor = meta && meta.fiscalYear !== label ? await storedBillSequences(db, orgId, label) : {};
  return nextLocalBillSequence(meta, kind, label, floor).billNumber;
}
