'use client';

import { useSyncExternalStore } from 'react';
import { DEV_MODE_EVENT, readDevModeUnlock } from '@/foundation/api';
import { canManageOrg, hasPermission } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';

export interface BillAccess {
  orgId: string | null;
  role: string | null;
  /** A cashier sees their own bills only, as "My bills". */
  cashier: boolean;
  canBill: boolean;
  canReturn: boolean;
  canManage: boolean;
  /** Customer details and the customer filter. */
  canSeeCustomers: boolean;
  /** The retail bills are open in this session. */
  retailAccess: boolean;
}

function subscribeToUnlock(onChange: () => void): () => void {
  window.addEventListener(DEV_MODE_EVENT, onChange);
  window.addEventListener('storage', onChange);
  return () => {
    window.removeEventListener(DEV_MODE_EVENT, onChange);
    window.removeEventListener('storage', onChange);
  };
}

/** What the signed-in member may do with saved bills. */
export function useBillAccess(): BillAccess {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const role = useAuthStore((s) => s.role);
  const staffAccess = useAuthStore((s) => s.linkedStaffAccess);
  const unlocked = useSyncExternalStore(
    subscribeToUnlock,
    () => (orgId ? readDevModeUnlock(orgId) !== null : false),
    () => false,
  );
  const cashier = role === 'CASHIER';
  const sales = hasPermission(role, 'shop.sales');
  return {
    orgId,
    role,
    cashier,
    canBill: sales || cashier,
    canReturn: sales || (cashier && staffAccess.canProcessReturns),
    canManage: canManageOrg(role),
    canSeeCustomers: sales,
    retailAccess: unlocked,
  };
}
