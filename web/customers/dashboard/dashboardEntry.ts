/**
 * Where "/dashboard" sends a person once the role is known: cashier mode to its resume path,
 * a role without projects to the counter or its own attendance, wholesale to a notice, shops
 * to the shop dashboard and the other types to the project summary.
 */
import { canAccessProjectsNav, hasPermission, isShopVertical, isWholesaleVertical, resolveShopHref } from '@/foundation';

export type DashboardEntry =
  | { kind: 'redirect'; to: string }
  | { kind: 'wholesale' }
  | { kind: 'shop' }
  | { kind: 'projects' };

export interface DashboardEntryInput {
  cashierMode: { active: boolean; resumePath(): string };
  role: string | null;
  businessType: string | null;
  /** The person may bill ("shop.sales"): by role, as a cashier, or by the linked staff profile. */
  canSell: boolean;
  /** The linked staff profile may view its own attendance. */
  canViewOwnAttendance: boolean;
  branchKey: string;
}

export const STAFF_ME_PATH = '/staff/me';

export function resolveDashboardEntry(input: DashboardEntryInput): DashboardEntry {
  if (input.cashierMode.active) return { kind: 'redirect', to: input.cashierMode.resumePath() };
  if (!canAccessProjectsNav(input.role)) {
    if (input.canSell) return { kind: 'redirect', to: resolveShopHref('/shop/invoices/new', input.branchKey) };
    if (input.canViewOwnAttendance) return { kind: 'redirect', to: STAFF_ME_PATH };
  }
  if (isWholesaleVertical(input.businessType)) return { kind: 'wholesale' };
  return isShopVertical(input.businessType) ? { kind: 'shop' } : { kind: 'projects' };
}

/** "shop.sales" as the dashboard reads it: the role's grant, the cashier role, or a staff profile that bills. */
export function holdsShopSales(role: string | null, staffCanBill: boolean): boolean {
  return hasPermission(role, 'shop.sales') || role === 'CASHIER' || staffCanBill;
}
