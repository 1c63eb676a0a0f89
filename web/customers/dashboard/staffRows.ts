/** The dashboard's "Sales by staff" card: the first six people, targets for the month. */
import type { PeriodPreset } from './dashboardPeriod';

export interface StaffSalesRow {
  staffId: string | null;
  name: string;
  salesPaise: string;
  invoiceCount: number;
  targetRupees: number;
  progressPercent: number;
}

export const STAFF_CARD_ROWS = 6;

export interface StaffCardRow extends StaffSalesRow {
  /** The target bar, shown for the month when a target is set. */
  target: { percent: number; reached: boolean } | null;
}

export interface StaffCard {
  rows: StaffCardRow[];
  /** "+2 more — tap to open full list", or null when all are shown. */
  moreText: string | null;
}

export function staffCard(rows: readonly StaffSalesRow[], period: PeriodPreset): StaffCard {
  const shown = rows.slice(0, STAFF_CARD_ROWS).map<StaffCardRow>((row) => ({
    ...row,
    target:
      period === 'month' && row.targetRupees > 0
        ? { percent: Math.max(0, Math.round(row.progressPercent)), reached: row.progressPercent >= 100 }
        : null,
  }));
  const rest = rows.length - shown.length;
  return { rows: shown, moreText: rest > 0 ? `+${rest} more — tap to open full list` : null };
}

/** "1 bill", "3 bills". */
export function billCountText(count: number): string {
  return `${count} ${count === 1 ? 'bill' : 'bills'}`;
}
