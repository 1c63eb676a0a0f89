'use client';

import { useMemo } from 'react';
import { hasPermission } from '@/foundation/org';
import { shopStaffAccessApplies, useAuthStore } from '@/foundation/session';
import type { CashierAccess } from './cashierAccess';
import { useCashierMode } from './useCashierMode';

export interface ShopStaffUi {
  access: CashierAccess;
  isRealCashier: boolean;
  isOwnerPreview: boolean;
  isStaffLimitedView: boolean;
  isInventoryReadOnly: boolean;
  hasFullShopAccess: boolean;
  canViewCustomers: boolean;
  canEditInvoiceSettings: boolean;
  canConfigureDirectPrinters: boolean;
  canCreateInvoice: boolean;
  canViewCustomerDetails: boolean;
  canPrintFullInvoice: boolean;
  canProcessReturns: boolean;
  canViewOwnSales: boolean;
  canViewOwnAttendance: boolean;
}

export interface ShopStaffUiInput {
  role: string | null | undefined;
  businessType: string | null | undefined;
  access: CashierAccess;
  isRealCashier: boolean;
  isOwnerPreview: boolean;
}

/** What the shop's pages let this user do, from the role and cashier mode. */
export function resolveShopStaffUi({ role, businessType, access, isRealCashier, isOwnerPreview }: ShopStaffUiInput): ShopStaffUi {
  const full = !isOwnerPreview && (role === 'OWNER' || (!shopStaffAccessApplies(role, businessType) && hasPermission(role, 'shop.sales')));
  const limited = isRealCashier || isOwnerPreview;
  return {
    access,
    isRealCashier,
    isOwnerPreview,
    isStaffLimitedView: limited,
    isInventoryReadOnly: limited && access.canViewInventoryReadOnly && !access.canManageInventory,
    hasFullShopAccess: full,
    canViewCustomers: full,
    canEditInvoiceSettings: full,
    canConfigureDirectPrinters: full || access.canBill,
    canCreateInvoice: full || access.canBill,
    canViewCustomerDetails: full,
    canPrintFullInvoice: full,
    canProcessReturns: full || access.canProcessReturns,
    canViewOwnSales: full || access.canViewOwnSales,
    canViewOwnAttendance: full || access.canViewOwnAttendance,
  };
}

export function useShopStaffUi(): ShopStaffUi {
  const role = useAuthStore((s) => s.role);
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const mode = useCashierMode();
  return useMemo(
    () => resolveShopStaffUi({ role, businessType, access: mode.access, isRealCashier: mode.isRealCashier, isOwnerPreview: mode.isOwnerPreview }),
    [role, businessType, mode.access, mode.isRealCashier, mode.isOwnerPreview],
  );
}
