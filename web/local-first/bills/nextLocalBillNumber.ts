import { getLocalDb } from '../db/getLocalDb';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import type { SyncMeta } from '../db/syncMeta';
import type { BillKind } from './billCodes';
import { fiscalYearLabel } from './fiscalYearLabel';
import { formatShopBillNumber } from './formatShopBillNumber';

/** The store part of every local retail bill number. */
export const RETAIL_BILL_STORE_CODE = 'RTL';

/** The sequence and number the next bill of a kind takes after `meta`'s counters. */
export function nextLocalBillSequence(
  meta: Pick<SyncMeta, 'billSeq' | 'billSeqRetail' | 'fiscalYear' | 'storeCode'> | null,
  kind: BillKind,
  label: string,
): { sequence: number; billNumber: string } {
  const sameYear = meta?.fiscalYear === label;
  const retail = kind === 'RETAIL';
  const last = sameYear ? Number(retail ? meta?.billSeqRetail : meta?.billSeq) || 0 : 0;
  const sequence = last + 1;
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
  const meta = await db.getMeta(orgId);
  return nextLocalBillSequence(meta, kind, fiscalYearLabel(options.date ?? new Date())).billNumber;
}
