import type { BillNumberScheme, ContinuousReset } from '@/counter/settings';
import { billPeriodKeyForCustomFormat, DEFAULT_CUSTOM_BILL_FORMAT, formatCustomBillNumber } from './customBillFormat';
import { fiscalYearLabel, localDateDigits } from './fiscalYearLabel';
import { formatShopBillNumber } from './formatShopBillNumber';

/** The key of a series: its counter starts again whenever the key changes. */
export function billPeriodKey(
  scheme: BillNumberScheme | string | null | undefined,
  customFormat?: string | null,
  date: Date = new Date(),
  continuousReset: ContinuousReset | string = 'never',
): string {
  switch (scheme) {
    case 'custom':
      return billPeriodKeyForCustomFormat(customFormat || DEFAULT_CUSTOM_BILL_FORMAT, date);
    case 'daily':
      return localDateDigits(date);
    case 'continuous':
      return continuousReset === 'fiscal_year' ? fiscalYearLabel(date) : 'ALL';
    default:
      return fiscalYearLabel(date);
  }
}

/** The bill number a scheme gives for a sequence in a period. */
export function formatBillNumberForScheme(input: {
  scheme: BillNumberScheme | string | null | undefined;
  customFormat?: string | null;
  storeCode?: string | null;
  cashierCode?: string | null;
  periodKey: string;
  sequence: number;
  date?: Date;
}): string {
  const date = input.date ?? new Date();
  if (input.scheme === 'custom') {
    return formatCustomBillNumber({
      template: input.customFormat || DEFAULT_CUSTOM_BILL_FORMAT,
      storeCode: input.storeCode,
      cashierCode: input.cashierCode,
      periodKey: input.periodKey,
      sequence: input.sequence,
      date,
    });
  }
  const middle =
    input.scheme === 'daily' ? input.periodKey : input.periodKey === 'ALL' ? fiscalYearLabel(date) : input.periodKey;
  return formatShopBillNumber({ storeCode: input.storeCode, fiscalYear: middle, sequence: input.sequence });
}
