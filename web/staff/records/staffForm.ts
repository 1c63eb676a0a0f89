/** The staff form: its text state, a designation change, and the body it saves. */
import { rupeesToPaise } from '@/foundation/money';
import { commissionKindsFor, staffDesignationLabel, type CommissionType, type StaffBody, type StaffRecord } from './staffRecord';

export interface StaffForm {
  name: string;
  phone: string;
  email: string;
  roleKey: string;
  roleTitle: string;
  cashierCode: string;
  packerCode: string;
  branchId: string;
  wageRupees: string;
  wagePeriod: 'DAILY' | 'MONTHLY';
  paymentFrequency: 'DAILY' | 'WEEKLY' | 'FORTNIGHTLY' | 'MONTHLY';
  overtimeRateRupees: string;
  commissionType: CommissionType;
  commissionPercent: string;
  commissionAmountRupees: string;
  joinedAt: string;
  notes: string;
  imageUrl: string | null;
  status: 'ACTIVE' | 'LEFT';
}

function paiseToRupeesText(value: string | number | null | undefined): string {
  if (value === null || value === undefined || value === '') return '';
  const n = Number(value);
  return Number.isFinite(n) ? String(n / 100) : '';
}

export function newStaffForm(today: string): StaffForm {
  return {
    name: '', phone: '', email: '', roleKey: 'SALES_STAFF', roleTitle: 'Sales Staff', cashierCode: '', packerCode: '', branchId: '',
    wageRupees: '', wagePeriod: 'MONTHLY', paymentFrequency: 'MONTHLY', overtimeRateRupees: '', commissionType: 'NONE',
    commissionPercent: '', commissionAmountRupees: '', joinedAt: today, notes: '', imageUrl: null, status: 'ACTIVE',
  };
}

export function staffFormOf(record: StaffRecord): StaffForm {
  return {
    name: record.name, phone: record.phone ?? '', email: record.email ?? '', roleKey: record.roleKey ?? 'CUSTOM', roleTitle: record.roleTitle ?? '',
    cashierCode: record.cashierCode ?? '', packerCode: record.packerCode ?? '', branchId: record.branchId ?? '',
    wageRupees: paiseToRupeesText(record.wagePaise), wagePeriod: record.wagePeriod ?? 'MONTHLY', paymentFrequency: record.paymentFrequency ?? 'MONTHLY',
    overtimeRateRupees: paiseToRupeesText(record.overtimeRatePaise), commissionType: record.commissionType ?? 'NONE',
    commissionPercent: record.commissionPercent === null || record.commissionPercent === undefined ? '' : String(record.commissionPercent),
    commissionAmountRupees: paiseToRupeesText(record.commissionAmountPaise), joinedAt: (record.joinedAt ?? '').slice(0, 10), notes: record.notes ?? '',
    imageUrl: record.imageUrl, status: record.status,
  };
}

/**
 * A new designation: its label as the title (a custom role starts with an empty title, and keeps
 * the typed one while it stays custom), a plan it does not allow goes back to none, and codes
 * only where the designation has them.
 */
export function withDesignation(form: StaffForm, roleKey: string): StaffForm {
  const next = { ...form, roleKey };
  if (roleKey === 'CUSTOM') next.roleTitle = form.roleKey === 'CUSTOM' ? form.roleTitle : '';
  else next.roleTitle = staffDesignationLabel(roleKey);
  if (!commissionKindsFor(roleKey).includes(form.commissionType)) {
    next.commissionType = 'NONE';
    next.commissionPercent = '';
    next.commissionAmountRupees = '';
  }
  if (roleKey !== 'CASHIER' && roleKey !== 'SALES_STAFF') next.cashierCode = '';
  if (roleKey !== 'PACKER') next.packerCode = '';
  return next;
}

function textOrNull(value: string): string | null {
  const t = value.trim();
  return t === '' ? null : t;
}

function rupeesOrNull(value: string): number | null {
  const t = value.trim();
  if (t === '') return null;
  const n = Number(t);
  return Number.isFinite(n) ? Number(rupeesToPaise(t)) / 100 : null;
}

/** The first problem of the form, checked before saving, in the order the fields appear. */
export function staffFormProblem(form: StaffForm): string | null {
  if (form.name.trim().length < 2) return 'Staff name must be at least 2 characters';
  if (form.phone.trim() !== '' && !/^\d{10}$/.test(form.phone.replace(/\D/g, '').replace(/^(91|0)(?=\d{10}$)/, ''))) return 'Enter a 10-digit phone number';
  if (form.email.trim() !== '' && !/^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(form.email.trim())) return 'Enter a valid email';
  if (form.roleTitle.trim() === '') return 'Enter a role';
  if (form.roleTitle.trim().length > 80) return 'Role title must be at most 80 characters';
  for (const code of [form.cashierCode, form.packerCode]) if (code.trim() !== '' && !/^[A-Za-z0-9]{1,10}$/.test(code.trim())) return 'Use letters and numbers only';
  if (form.commissionType === 'PERCENT') {
    const p = Number(form.commissionPercent);
    if (form.commissionPercent.trim() === '' || !Number.isFinite(p) || p <= 0 || p > 100) return 'Enter a commission percentage between 0 and 100';
  }
  if (form.commissionType.startsWith('FIXED_')) {
    const a = Number(form.commissionAmountRupees);
    if (form.commissionAmountRupees.trim() === '' || !Number.isFinite(a) || a <= 0) return 'Enter a commission amount above zero';
  }
  if (form.notes.length > 500) return 'Notes must be at most 500 characters';
  return null;
}

export function staffBodyOf(form: StaffForm, withStatus: boolean): StaffBody {
  const seller = form.roleKey === 'CASHIER' || form.roleKey === 'SALES_STAFF';
  return {
    name: form.name.trim(),
    phone: textOrNull(form.phone),
    email: textOrNull(form.email),
    roleKey: form.roleKey,
    roleTitle: form.roleTitle.trim(),
    cashierCode: seller ? textOrNull(form.cashierCode) : null,
    packerCode: form.roleKey === 'PACKER' ? textOrNull(form.packerCode) : null,
    branchId: textOrNull(form.branchId),
    wageRupees: rupeesOrNull(form.wageRupees),
    wagePeriod: form.wagePeriod,
    paymentFrequency: form.paymentFrequency,
    overtimeRateRupees: rupeesOrNull(form.overtimeRateRupees),
    commissionType: form.commissionType,
    commissionPercent: form.commissionType === 'PERCENT' ? Number(form.commissionPercent) : null,
    commissionAmountRupees: form.commissionType.startsWith('FIXED_') ? rupeesOrNull(form.commissionAmountRupees) : null,
    joinedAt: textOrNull(form.joinedAt),
    notes: textOrNull(form.notes),
    imageUrl: form.imageUrl,
    ...(withStatus ? { status: form.status } : {}),
  };
}
