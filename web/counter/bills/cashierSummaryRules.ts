/** A cashier's own counter totals over a period. */
export interface CashierSummaryAnswer {
  periodLabel: string;
  billCount: number;
  itemQty: number;
  totalPaise: string;
  cashPaise: string;
  upiPaise: string;
  cardPaise: string;
  otherPaise: string;
}

export const CASHIER_PERIODS = [
  { value: 'today', label: 'Today' },
  { value: '7d', label: '7 days' },
  { value: '15d', label: '15 days' },
  { value: '30d', label: '30 days' },
] as const;

export type CashierPeriod = (typeof CASHIER_PERIODS)[number]['value'];

export const DEFAULT_CASHIER_PERIOD: CashierPeriod = '7d';

export function cashierSummaryUrl(period: CashierPeriod): string {
  return `/api/v1/shop/dashboard/cashier-summary?period=${period}`;
}

/** The tiles of the summary; "Other" only when above 0. */
export function cashierSummaryTiles(summary: CashierSummaryAnswer, period: CashierPeriod): { label: string; hint?: string; paise?: string; count?: number }[] {
  const tiles: { label: string; hint?: string; paise?: string; count?: number }[] = [
    { label: 'Bills', hint: period === 'today' ? 'completed today' : 'on your bills in this period', count: summary.billCount },
    { label: 'Items sold', hint: 'lines on your bills', count: summary.itemQty },
    { label: 'Total', hint: 'your bill value', paise: summary.totalPaise },
    { label: 'Cash', paise: summary.cashPaise },
    { label: 'UPI', paise: summary.upiPaise },
    { label: 'Card', paise: summary.cardPaise },
  ];
  if (BigInt(summary.otherPaise || '0') > 0n) tiles.push({ label: 'Other', hint: 'bank / credit / wallet etc.', paise: summary.otherPaise });
  return tiles;
}
