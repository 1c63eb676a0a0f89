/** Which branch the device bills and counts stock for while it answers on its own. */
import { BRANCH_ALL, getActiveBranchId } from '@/foundation/api';
import { readShopBranchConfigCache } from '@/foundation/branch/branchConfigCache';
import { resolveOfflineShopBranchConfig } from '@/foundation/branch/resolveOfflineShopBranchConfig';
import { isValidUpiVpa } from '@/counter/payment';
import { resolveDefaultUpiQrLabel } from '@/counter/settings';
import { idOf, textOf, type LocalRecord } from './localRequest';

export const SELECT_BRANCH_TEXT = 'Select a branch before billing offline.';

/** The active branch when it is one branch (not "all"), else null. */
export function activeSingleBranch(): string | null {
  const active = textOf(getActiveBranchId());
  return active && active !== BRANCH_ALL ? active : null;
}

export async function ensureClientBillingBranchId(orgId: string): Promise<string> {
  const active = activeSingleBranch();
  if (active) return active;
  const config = await resolveOfflineShopBranchConfig(orgId);
  const branch = config?.branches.find((entry) => entry.isDefault) ?? config?.branches[0];
  if (!branch) throw new Error(SELECT_BRANCH_TEXT);
  return branch.id;
}

export function canBillWhileViewingAllBranches(orgId: string | null | undefined): boolean {
  if (!orgId) return false;
  if (activeSingleBranch()) return true;
  return (readShopBranchConfigCache(orgId)?.branches.length ?? 0) > 0;
}

/** The branch whose stock rows are in scope, or null when every row is. */
export async function inventoryBranchScope(orgId: string): Promise<string | null> {
  const active = activeSingleBranch();
  if (active) return active;
  const everyBranch = getActiveBranchId() === BRANCH_ALL;
  if (everyBranch && readShopBranchConfigCache(orgId)?.settings.inventory === 'SHARED') return null;
  try {
    return await ensureClientBillingBranchId(orgId);
  } catch {
    return null;
  }
}

export function inBranchScope(row: LocalRecord, branchId: string | null): boolean {
  return branchId === null || idOf(row.branchId) === branchId;
}

export interface OfflineCheckoutUpi {
  id: string;
  vpa: string;
  payeeName: string | null;
  label: null;
  source: 'branch';
  defaultShowUpiQrOnInvoice: boolean;
  upiQrLabel: string;
  options: [];
}

/** The branch's own UPI identifier for checkout, or null when the device knows none that is valid. */
export async function resolveOfflineCheckoutUpi(
  orgId: string,
  { branchId }: { branchId?: string | null; staffId?: string | null },
  invoiceSettings?: unknown,
): Promise<OfflineCheckoutUpi | null> {
  const chosen = textOf(branchId) ?? textOf(getActiveBranchId());
  if (!chosen || chosen === BRANCH_ALL) return null;
  const config = await resolveOfflineShopBranchConfig(orgId);
  const branch = config?.branches.find((entry) => entry.id === chosen);
  if (!branch) return null;
  const vpa = textOf(branch.defaultUpiVpa);
  if (!vpa || !isValidUpiVpa(vpa)) return null;
  return {
    id: `branch:${chosen}`,
    vpa,
    payeeName: textOf(branch.name),
    label: null,
    source: 'branch',
    defaultShowUpiQrOnInvoice: branch.defaultShowUpiQrOnInvoice !== false,
    upiQrLabel: resolveDefaultUpiQrLabel(invoiceSettings),
    options: [],
  };
}
