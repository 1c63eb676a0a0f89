import { describe, expect, it } from 'vitest';
import {
  payrollAbsenceDeductionPaise,
  payrollBaseLabel,
  payrollExportFileName,
  payrollFinalAmountPrefill,
  payrollMonthlyWageLine,
  payrollPaidDays,
  payrollPayConfirmation,
  payrollPerDayPaise,
  type PayrollRecord,
} from './payrollRecord';
import { advanceFormProblem } from './AdvancePanel';

const staff = { name: 'Ravi Kumar', roleTitle: 'Sales Staff', wagePaise: '2000000', wagePeriod: 'MONTHLY', commissionType: 'NONE', commissionPercent: null, commissionAmountPaise: null };
const may: Pick<PayrollRecord, 'staff' | 'presentDays' | 'halfDays' | 'paidLeaveDays' | 'absentDays' | 'workingDays' | 'basePaise' | 'year' | 'month' | 'finalAmountPaise'> = {
  staff,
  presentDays: 22,
  halfDays: 2,
  paidLeaveDays: 1,
  absentDays: 6,
  workingDays: 31,
  basePaise: '1548387',
  year: 2025,
  month: 4,
  finalAmountPaise: '1498387',
};

describe('payroll figures', () => {
  it('counts paid days and the base label', () => {
    expect(payrollPaidDays(may)).toBe(24);
    expect(payrollPaidDays({ presentDays: 1, halfDays: 1, paidLeaveDays: 0 })).toBe(1.5);
    expect(payrollBaseLabel(may)).toBe('Base salary (24 of 31 days)');
  });

  it.each([
    ['monthly ₹20,000 over 31 days', { staff, workingDays: 31 }, 64_516n],
    ['monthly over no working days', { staff, workingDays: 0 }, 2_000_000n],
    ['daily ₹600', { staff: { ...staff, wagePaise: 60000, wagePeriod: 'DAILY' }, workingDays: 31 }, 60_000n],
    ['no wage', { staff: { ...staff, wagePaise: null }, workingDays: 30 }, 0n],
    ['a wage beyond a number’s exact range', { staff: { ...staff, wagePaise: '90071992547409930' }, workingDays: 10 }, 9_007_199_254_740_993n],
  ])('per day: %s', (_, record, paise) => {
    expect(payrollPerDayPaise(record)).toBe(paise);
  });

  it('reads the absence deduction and the wage line', () => {
    expect(payrollAbsenceDeductionPaise(may)).toBe(451_613n);
    expect(payrollAbsenceDeductionPaise({ ...may, basePaise: '2100000' })).toBe(0n);
    expect(payrollAbsenceDeductionPaise({ ...may, staff: { ...staff, wagePeriod: 'DAILY' } })).toBe(0n);
    expect(payrollMonthlyWageLine(may)).toBe('₹20,000/month · ₹645.16/day · ₹4,516.13 deducted for absence');
  });

  it('prefills the final amount with the adjusted figure only when adjusted', () => {
    expect(payrollFinalAmountPrefill({ adjustmentPaise: '0', calculatedPaise: '1498387', finalAmountPaise: '1498387' })).toBe('14983.87');
    expect(payrollFinalAmountPrefill({ adjustmentPaise: '10000', calculatedPaise: '1498387', finalAmountPaise: '1508387' })).toBe('15083.87');
    expect(payrollFinalAmountPrefill({ adjustmentPaise: '-50', calculatedPaise: '100', finalAmountPaise: '50' })).toBe('0.50');
  });

  it('asks before paying and names the export', () => {
    expect(payrollPayConfirmation(may)).toEqual({
      title: 'Pay Ravi Kumar?',
      text: '₹14,983.87 will be recorded as paid for April 2025, posted to shop expenses, and any open advance will be recovered.',
    });
    expect(payrollExportFileName(2025, 4, 'csv')).toBe('payroll-2025-04.csv');
  });
});

describe('the advance form', () => {
  it.each([
    ['', '500', 'Select staff and enter amount'],
    ['s1', '', 'Select staff and enter amount'],
    ['s1', '0', 'Select staff and enter amount'],
    ['s1', 'abc', 'Select staff and enter amount'],
    ['s1', '0.01', null],
  ])('staff %j, amount %j', (staffId, amount, problem) => {
    expect(advanceFormProblem(staffId, amount)).toBe(problem);
  });
});
