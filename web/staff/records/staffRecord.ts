/** A member of the team as the cloud keeps it, its designations and commission plans. */
import { z } from 'zod';
import { formatINR } from '@/foundation/format';
import { formatStaffJoinCode } from '@/foundation/signin';
import type { StaffAccess } from '../access/staffAccess';

export const STAFF_DESIGNATIONS = [
  ['OWNER', 'Owner'],
  ['MANAGER', 'Manager'],
  ['SALES_STAFF', 'Sales Staff'],
  ['CASHIER', 'Cashier'],
  ['PACKER', 'Packer'],
  ['ACCOUNTANT', 'Accountant'],
  ['INVENTORY_MANAGER', 'Inventory Manager'],
  ['DELIVERY_STAFF', 'Delivery Staff'],
  ['WAITER', 'Waiter'],
  ['CUSTOM', 'Custom role'],
] as const;

export type StaffDesignation = (typeof STAFF_DESIGNATIONS)[number][0];

/** Any key outside the list counts as a custom role. */
export function staffDesignationOf(value: unknown): StaffDesignation {
  const found = STAFF_DESIGNATIONS.find(([key]) => key === value);
  return found ? found[0] : 'CUSTOM';
}

export function staffDesignationLabel(value: unknown): string {
  const key = staffDesignationOf(value);
  return STAFF_DESIGNATIONS.find(([k]) => k === key)?.[1] ?? 'Custom role';
}

export interface DesignationScope {
  businessKind: 'shop' | 'wholesale' | 'other';
  shopSector?: string | null;
  deliveriesOn: boolean;
}

/** The designations an owner may pick for this business (never Owner), in display order. */
export function designationsOffered(scope: DesignationScope): StaffDesignation[] {
  const trade = scope.businessKind !== 'other';
  const offered = new Set<StaffDesignation>(['MANAGER', 'CUSTOM']);
  if (trade) for (const key of ['SALES_STAFF', 'CASHIER', 'ACCOUNTANT', 'INVENTORY_MANAGER'] as const) offered.add(key);
  else offered.add('ACCOUNTANT');
  if (scope.businessKind === 'wholesale') offered.add('PACKER');
  if (scope.businessKind === 'shop' && scope.shopSector === 'RESTAURANT') offered.add('WAITER');
  if (trade && scope.deliveriesOn) offered.add('DELIVERY_STAFF');
  return STAFF_DESIGNATIONS.map(([key]) => key).filter((key) => offered.has(key));
}

export const COMMISSION_KINDS = [
  ['NONE', 'No commission', 'Salary only'],
  ['PERCENT', 'Percentage', 'Share of eligible sales'],
  ['FIXED_PER_SALE', 'Fixed per sale', 'Flat amount per invoice'],
  ['FIXED_PER_ITEM', 'Fixed per item', 'Flat amount per item sold'],
  ['FIXED_MONTHLY', 'Fixed monthly', 'Flat amount every payroll month'],
] as const;

export type CommissionType = (typeof COMMISSION_KINDS)[number][0];

const ALL_KINDS: readonly CommissionType[] = COMMISSION_KINDS.map(([kind]) => kind);

/** The commission plans a designation may have. */
export function commissionKindsFor(roleKey: unknown): readonly CommissionType[] {
  switch (staffDesignationOf(roleKey)) {
    case 'SALES_STAFF':
    case 'CASHIER':
    case 'CUSTOM':
      return ALL_KINDS;
    case 'WAITER':
      return ['NONE', 'PERCENT', 'FIXED_PER_SALE', 'FIXED_PER_ITEM'];
    case 'MANAGER':
      return ['NONE', 'PERCENT', 'FIXED_MONTHLY'];
    case 'ACCOUNTANT':
      return ['NONE', 'FIXED_MONTHLY'];
    case 'DELIVERY_STAFF':
      return ['NONE', 'FIXED_PER_SALE', 'FIXED_MONTHLY'];
    case 'PACKER':
      return ['NONE', 'FIXED_PER_ITEM', 'FIXED_MONTHLY'];
    default:
      return ['NONE'];
  }
}

export function commissionKindLabel(kind: unknown): string {
  return COMMISSION_KINDS.find(([k]) => k === kind)?.[1] ?? 'No commission';
}

export interface StaffPerformance {
  eligibleSalesPaise: string | number;
  invoiceCount: number;
  commissionPaise: string | number;
}

export interface StaffRecord {
  id: string;
  userId: string | null;
  name: string;
  phone: string | null;
  email: string | null;
  roleKey: string | null;
  roleTitle: string;
  cashierCode: string | null;
  packerCode: string | null;
  branchId: string | null;
  wagePaise: string | null;
  wagePeriod: 'DAILY' | 'MONTHLY';
  paymentFrequency: 'DAILY' | 'WEEKLY' | 'FORTNIGHTLY' | 'MONTHLY';
  overtimeRatePaise: string | number | null;
  commissionType: CommissionType;
  commissionPercent: number | null;
  commissionAmountPaise: string | number | null;
  joinedAt: string | null;
  notes: string | null;
  imageUrl: string | null;
  status: 'ACTIVE' | 'LEFT';
  attendanceBarcode: string | null;
  accessJson: Partial<StaffAccess> | Record<string, unknown>;
  joinCode: string | null;
  performance?: StaffPerformance;
}

function hasAmount(value: unknown): boolean {
  if (value === null || value === undefined || value === '') return false;
  const n = Number(value);
  return Number.isFinite(n) && n > 0;
}

/** "2% of sales", "₹15 per sale", "₹1,500 per month", "No commission". */
export function commissionSummaryText(record: Pick<StaffRecord, 'commissionType' | 'commissionPercent' | 'commissionAmountPaise'>): string {
  const amount = record.commissionAmountPaise;
  switch (record.commissionType) {
    case 'PERCENT':
      return record.commissionPercent === null || record.commissionPercent === undefined ? 'Percentage' : `${record.commissionPercent}% of sales`;
    case 'FIXED_PER_SALE':
      return hasAmount(amount) ? `${formatINR(amount as string | number)} per sale` : commissionKindLabel('FIXED_PER_SALE');
    case 'FIXED_PER_ITEM':
      return hasAmount(amount) ? `${formatINR(amount as string | number)} per item` : commissionKindLabel('FIXED_PER_ITEM');
    case 'FIXED_MONTHLY':
      return hasAmount(amount) ? `${formatINR(amount as string | number)} per month` : commissionKindLabel('FIXED_MONTHLY');
    default:
      return 'No commission';
  }
}

export interface LoginInvite {
  status?: string | null;
  message?: string | null;
  inviteUrl?: string | null;
}

/** The warning shown after saving when the invitation mail did not go out; null when nothing to say. */
export function loginInviteMessage({ loginInvite, joinCode }: { loginInvite?: LoginInvite | null; joinCode?: string | null }): string | null {
  const code = joinCode ? formatStaffJoinCode(joinCode) : null;
  const failed = loginInvite?.status === 'FAILED' || loginInvite?.status === 'failed';
  const message = loginInvite?.message?.trim() || '';
  if (failed && loginInvite?.inviteUrl) return `${message} Invite link: ${loginInvite.inviteUrl}`.trim();
  if (code) return message && failed ? `${message} Join code: ${code}.` : `Share join code ${code} with this staff member.`;
  return failed && message ? message : null;
}

const CODE = /^[A-Za-z0-9]{0,10}$/;
const uuid = z.string().uuid();
const rupees = z.number().nonnegative().nullable();

/** The body of a staff save, as the cloud checks it. */
export const staffBodySchema = z
  .object({
    name: z.string().trim().min(2, 'Staff name must be at least 2 characters'),
    phone: z.string().nullable(),
    email: z.string().email('Enter a valid email').nullable(),
    roleKey: z.string({ required_error: 'Role is required' }).min(1, 'Role is required'),
    roleTitle: z.string().trim().min(1, 'Role is required').max(80),
    cashierCode: z.string().regex(CODE, 'Use letters and numbers only').nullable(),
    packerCode: z.string().regex(CODE, 'Use letters and numbers only').nullable(),
    branchId: uuid.nullable(),
    wageRupees: rupees,
    wagePeriod: z.enum(['DAILY', 'MONTHLY']),
    paymentFrequency: z.enum(['DAILY', 'WEEKLY', 'FORTNIGHTLY', 'MONTHLY']),
    overtimeRateRupees: rupees,
    commissionType: z.enum(['NONE', 'PERCENT', 'FIXED_PER_SALE', 'FIXED_PER_ITEM', 'FIXED_MONTHLY']),
    commissionPercent: z.number().min(0).max(100, 'Commission percentage cannot exceed 100').nullable(),
    commissionAmountRupees: rupees,
    joinedAt: z.string().nullable(),
    notes: z.string().max(500).nullable(),
    imageUrl: z.string().max(700_000).nullable(),
    status: z.enum(['ACTIVE', 'LEFT']).optional(),
  })
  .superRefine((body, ctx) => {
    if (body.commissionType === 'PERCENT' && body.commissionPercent === null) {
      ctx.addIssue({ code: z.ZodIssueCode.custom, path: ['commissionPercent'], message: 'Enter a commission percentage' });
    }
    if (body.commissionType.startsWith('FIXED_') && body.commissionAmountRupees === null) {
      ctx.addIssue({ code: z.ZodIssueCode.custom, path: ['commissionAmountRupees'], message: 'Enter a commission amount' });
    }
  });

export type StaffBody = z.infer<typeof staffBodySchema>;
