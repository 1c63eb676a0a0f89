/** One member's month of pay as the cloud computes it, and the figures the payroll page derives. */
import { formatINR } from '@/foundation/format/formatINR';
import { paiseToRupeeText, toWholePaise, type PaiseInput } from '@/foundation/money';

export type PayrollStatus = 'DRAFT' | 'FINALIZED' | 'PAID';

export const PAYROLL_STATUS_LABELS: Readonly<Record<PayrollStatus, string>> = Object.freeze({
  DRAFT: 'Pending',
  FINALIZED: 'Processed',
  PAID: 'Paid',
});

export interface PayrollOpenAdvance {
  id: string;
  amountPaise: PaiseInput;
  notes: string | null;
  createdAt: string;
}

export interface PayrollRecord {
  id: string;
  staff: {
    id?: string;
    name: string;
    roleTitle: string | null;
    wagePaise: PaiseInput;
    wagePeriod: 'MONTHLY' | 'DAILY' | string | null;
    commissionType: string | null;
    commissionPercent: number | null;
    commissionAmountPaise: PaiseInput;
  };
  year: number;
  month: number;
  presentDays: number;
  halfDays: number;
  absentDays: number;
  paidLeaveDays: number;
  workingDays: number;
  basePaise: PaiseInput;
  calculatedPaise: PaiseInput;
  adjustmentPaise: PaiseInput;
  finalAmountPaise: PaiseInput;
  status: PayrollStatus;
  breakdown: { basePaise: PaiseInput; commissionPaise: PaiseInput; earningsPaise: PaiseInput; deductionsPaise: PaiseInput } | null;
  commission: {
    commissionPaise: PaiseInput;
    eligibleSalesPaise: PaiseInput;
    invoiceCount: number;
    returnedValuePaise: PaiseInput;
    returnAdjustmentPaise: PaiseInput;
  } | null;
  commissionPaise?: PaiseInput;
  commissionSalesPaise?: PaiseInput;
  commissionStale?: boolean;
  advanceDeductionPaise: PaiseInput;
  openAdvances: PayrollOpenAdvance[];
  driftCalculatedPaise: PaiseInput;
  notes: string | null;
}

export function payrollStatusLabel(status: string): string {
  return PAYROLL_STATUS_LABELS[status as PayrollStatus] ?? PAYROLL_STATUS_LABELS.DRAFT;
}

const count = (n: unknown) => (typeof n === 'number' && Number.isFinite(n) ? n : 0);

/** Present + half of the half days + paid leave: 22, 2 and 1 give 24. */
export function payrollPaidDays(record: Pick<PayrollRecord, 'presentDays' | 'halfDays' | 'paidLeaveDays'>): number {
  return count(record.presentDays) + count(record.halfDays) / 2 + count(record.paidLeaveDays);
}

function isDaily(record: Pick<PayrollRecord, 'staff'>): boolean {
  return record.staff.wagePeriod === 'DAILY';
}

/** A day's pay in whole paise: a monthly wage ÷ max(working days, 1) cut to the paisa; a daily wage as it is. */
export function payrollPerDayPaise(record: Pick<PayrollRecord, 'staff' | 'workingDays'>): bigint {
  const wage = toWholePaise(record.staff.wagePaise);
  if (isDaily(record)) return wage;
  const days = BigInt(Math.max(Math.trunc(count(record.workingDays)), 1));
  return wage / days;
}

/** What absence took off a monthly wage (wage − base when positive), else 0. */
export function payrollAbsenceDeductionPaise(record: Pick<PayrollRecord, 'staff' | 'basePaise'>): bigint {
  if (isDaily(record)) return 0n;
  const less = toWholePaise(record.staff.wagePaise) - toWholePaise(record.basePaise);
  return less > 0n ? less : 0n;
}

/** The final-amount field's rupees: the final amount when adjusted, else the calculated amount. */
export function payrollFinalAmountPrefill(record: Pick<PayrollRecord, 'adjustmentPaise' | 'finalAmountPaise' | 'calculatedPaise'>): string {
  const adjusted = toWholePaise(record.adjustmentPaise) !== 0n;
  return paiseToRupeeText(toWholePaise(adjusted ? record.finalAmountPaise : record.calculatedPaise));
}

/** "Base salary (24 of 31 days)"; a half day shows as .5. */
export function payrollBaseLabel(record: Pick<PayrollRecord, 'presentDays' | 'halfDays' | 'paidLeaveDays' | 'workingDays'>): string {
  return `Base salary (${payrollPaidDays(record)} of ${count(record.workingDays)} days)`;
}

/** "₹20,000/month · ₹645.16/day · ₹4,516.13 deducted for absence" for a monthly wage. */
export function payrollMonthlyWageLine(record: Pick<PayrollRecord, 'staff' | 'workingDays' | 'basePaise'>): string | null {
  if (isDaily(record) || toWholePaise(record.staff.wagePaise) === 0n) return null;
  const deduction = payrollAbsenceDeductionPaise(record);
  return `${formatINR(record.staff.wagePaise)}/month · ${formatINR(payrollPerDayPaise(record))}/day${deduction > 0n ? ` · ${formatINR(deduction)} deducted for absence` : ''}`;
}

export const MONTH_NAMES = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
] as const;

export function monthName(month: number): string {
  return MONTH_NAMES[month - 1] ?? '';
}

/** The payment confirmation's title and text. */
export function payrollPayConfirmation(record: Pick<PayrollRecord, 'staff' | 'finalAmountPaise' | 'year' | 'month'>): { title: string; text: string } {
  return {
    title: `Pay ${record.staff.name}?`,
    text: `${formatINR(record.finalAmountPaise)} will be recorded as paid for ${monthName(record.month)} ${record.year}, posted to shop expenses, and any open advance will be recovered.`,
  };
}

/** "payroll-2025-04.csv" */
export function payrollExportFileName(year: number, month: number, format: 'csv' | 'pdf'): string {
  return `payroll-${year}-${String(month).padStart(2, '0')}.${format}`;
}
