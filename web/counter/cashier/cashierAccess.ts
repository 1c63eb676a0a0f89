/**
 * Cashier mode: who works in the reduced counter experience, what their access opens, the short
 * navigation they see and the pages the route guard lets them into. Pure functions of the
 * session's values, so the frame, the redirect after signing in and the pages agree.
 */
import {
  Boxes,
  CalendarCheck,
  Cloud,
  FileText,
  House,
  type LucideIcon,
  Printer,
  Receipt,
  RotateCcw,
  ScanBarcode,
  ScanLine,
  TrendingUp,
  Truck,
  User,
  Users,
} from 'lucide-react';
import { hasPermission, isShopVertical } from '@/foundation/org';
import {
  defaultStaffAccess,
  readStaffAccessFlags,
  shopStaffAccessApplies,
  staffHomePath,
  type StaffAccess,
} from '@/foundation/session';
import { toLegacyShopPath } from '@/foundation/shell';
import { readCashierLastPath } from './cashierStorage';

export type CashierAccess = StaffAccess;

export const CASHIER_HOME_ICON: LucideIcon = House;

/** Every right off: the access of a user who is not in cashier mode. */
export const emptyCashierAccess: Readonly<CashierAccess> = Object.freeze(defaultStaffAccess());

export interface CashierModeInput {
  role: string | null | undefined;
  businessType: string | null | undefined;
}

/** An owner or partner of a shop who sells may preview the cashier's view. */
export function canUseOwnerCashierMode({ role, businessType }: CashierModeInput): boolean {
  return (role === 'OWNER' || role === 'PARTNER') && isShopVertical(businessType) && hasPermission(role, 'shop.sales');
}

export interface CashierExperienceInput extends CashierModeInput {
  previewMode: boolean;
}

/** Staff of a shop always work in cashier mode; an owner or partner only through the preview. */
export function isCashierExperience({ role, businessType, previewMode }: CashierExperienceInput): boolean {
  if (shopStaffAccessApplies(role, businessType)) return true;
  return previewMode && canUseOwnerCashierMode({ role, businessType });
}

export interface CashierAccessInput extends CashierExperienceInput {
  linkedStaffAccess: Partial<StaffAccess> | null | undefined;
  /** The user may use the owner's preview (`canUseOwnerCashierMode`). */
  isShopkeeper: boolean;
}

const OWNER_PREVIEW_FLAGS = [
  'canBill',
  'canProcessReturns',
  'canViewOwnSales',
  'canViewInventoryReadOnly',
  'canRedeemLoyalty',
  'canUseWallet',
  'canRedeemGiftCard',
] as const satisfies readonly (keyof StaffAccess)[];

/** What cashier mode lets this user do. */
export function resolveCashierAccess(input: CashierAccessInput): CashierAccess {
  if (shopStaffAccessApplies(input.role, input.businessType)) {
    const access = readStaffAccessFlags(input.linkedStaffAccess);
    // A cashier role the organisation trusts with stock keeps that right without the staff flag.
    if (input.role === 'CASHIER' && hasPermission(input.role, 'shop.inventory.manage') && !access.canManageInventory) {
      access.canManageInventory = true;
      access.canViewInventoryReadOnly = true;
    }
    return access;
  }
  if (input.previewMode && input.isShopkeeper) {
    const access = defaultStaffAccess();
    for (const flag of OWNER_PREVIEW_FLAGS) access[flag] = true;
    return access;
  }
  return defaultStaffAccess();
}

export interface CashierNavItem {
  key: string;
  label: string;
  href: string;
  description: string;
  icon: LucideIcon;
}

/** The cashier's navigation, in its fixed order; paths are plain and made branch-scoped by the caller. */
export function cashierNavItems(access: CashierAccess): CashierNavItem[] {
  const items: CashierNavItem[] = [];
  const add = (when: boolean, item: CashierNavItem) => {
    if (when) items.push(item);
  };
  add(access.canBill, {
    key: 'cashier_bill',
    label: 'Invoice',
    href: '/shop/invoices/new',
    description: 'Scan barcodes, customer, offers — one invoice screen',
    icon: Receipt,
  });
  add(access.canBill, { key: 'cashier_scan', label: 'Scan', href: '/shop/scan', description: 'Barcode lookup and quick add', icon: ScanBarcode });
  add(access.canBill, {
    key: 'cashier_printers',
    label: 'Printers',
    href: '/shop/invoices/settings',
    description: 'Direct receipt and label printers on this device',
    icon: Printer,
  });
  add(access.canProcessReturns, {
    key: 'cashier_returns',
    label: 'Returns',
    href: '/shop/returns',
    description: 'Return or exchange with bill',
    icon: RotateCcw,
  });
  add(access.canViewOwnSales, {
    key: 'cashier_my_sales',
    label: 'My sales',
    href: '/shop/my-sales',
    description: 'Your till bills and credited sales for commission',
    icon: TrendingUp,
  });
  add(access.canViewOwnSales, {
    key: 'cashier_my_bills',
    label: 'My bills',
    href: '/shop/invoices',
    description: 'Bills you ran at the till (cashier)',
    icon: FileText,
  });
  add(access.canMarkAttendance, {
    key: 'cashier_staff_scan',
    label: access.canMarkOthersAttendance ? 'Scan Staff' : 'My scan',
    href: '/staff/scan',
    description: access.canMarkOthersAttendance ? 'Barcode check-in and check-out for any staff' : 'Self check-in and check-out only',
    icon: ScanLine,
  });
  add(access.canViewOwnAttendance, {
    key: 'cashier_attendance',
    label: 'My attendance',
    href: '/staff/me',
    description: 'Mark and view your days',
    icon: CalendarCheck,
  });
  add(access.canViewAllAttendance, {
    key: 'cashier_all_attendance',
    label: 'Staff attendance',
    href: '/staff',
    description: 'View team attendance',
    icon: Users,
  });
  if (access.canManageInventory) {
    items.push({ key: 'cashier_inventory', label: 'Inventory', href: '/shop/inventory', description: 'Manage stock and catalog', icon: Boxes });
  } else if (access.canViewInventoryReadOnly) {
    items.push({
      key: 'cashier_inventory_ro',
      label: 'Inventory',
      href: '/shop/inventory',
      description: 'View stock (read-only)',
      icon: Boxes,
    });
  }
  add(access.canManageCourierShipments, {
    key: 'cashier_courier',
    label: 'Deliveries',
    href: '/deliveries',
    description: 'Courier shipments — status, tracking, notes',
    icon: Truck,
  });
  add(access.canViewOwnDeliveries || access.canUpdateDeliveryStatus, {
    key: 'cashier_deliveries',
    label: 'My deliveries',
    href: '/deliveries/me',
    description: 'Assigned delivery runs',
    icon: Truck,
  });
  items.push(
    { key: 'cashier_storage', label: 'Storage & Sync', href: '/settings/storage', description: 'Cloud backup space and pending uploads', icon: Cloud },
    { key: 'cashier_profile', label: 'Profile', href: '/settings/profile', description: 'Your account', icon: User },
  );
  return items;
}

/** The cashier's first page: the staff home of the access. */
export function cashierHomePath(access: CashierAccess): string {
  return staffHomePath(access);
}

/** The path itself or anything below it; "/shop/invoices" never admits "/shop/invoicesX". */
function under(path: string, prefix: string): boolean {
  return path === prefix || path.startsWith(`${prefix}/`);
}

function plainPath(path: string): string {
  const cut = path.search(/[?#]/);
  const bare = cut === -1 ? path : path.slice(0, cut);
  const legacy = toLegacyShopPath(bare);
  return legacy.length > 1 && legacy.endsWith('/') ? legacy.slice(0, -1) : legacy;
}

/** Whether cashier mode lets this access open the page (branch-scoped or plain shop path). */
export function isCashierRouteAllowed(path: string, access: CashierAccess): boolean {
  const p = plainPath(path);
  if (under(p, '/cashier') || under(p, '/settings/profile') || under(p, '/settings/storage')) return true;
  if (access.canBill && (under(p, '/shop/invoices/new') || under(p, '/shop/scan') || under(p, '/shop/invoices/settings'))) return true;
  if (access.canViewOwnSales && under(p, '/shop/my-sales')) return true;
  // Seeing one's bills is not making them: the new-bill pages stay behind the billing right.
  const newBill = under(p, '/shop/invoices/new') || under(p, '/shop/invoices/retail/new');
  if ((access.canBill || (access.canViewOwnSales && !newBill)) && under(p, '/shop/invoices') && !under(p, '/shop/invoices/settings')) {
    return true;
  }
  if (access.canProcessReturns && under(p, '/shop/returns')) return true;
  if (access.canMarkAttendance && under(p, '/staff/scan')) return true;
  if (access.canViewOwnAttendance && under(p, '/staff/me')) return true;
  if (access.canViewAllAttendance && under(p, '/staff') && !under(p, '/staff/me')) return true;
  if (access.canViewAllSales && under(p, '/shop/reports')) return true;
  if (access.canManageInventory && under(p, '/shop/inventory')) return true;
  if (access.canViewInventoryReadOnly && under(p, '/shop/inventory') && !under(p, '/shop/inventory/label')) return true;
  if (access.canManageCourierShipments && under(p, '/deliveries')) return true;
  if ((access.canViewOwnDeliveries || access.canUpdateDeliveryStatus) && under(p, '/deliveries/me')) return true;
  return false;
}

/** Where a cashier picks up: the organisation's last page when still allowed, else the fallback. */
export function resolveCashierResumePath(org: string | null | undefined, access: CashierAccess, fallback: string): string {
  const last = org ? readCashierLastPath(org) : null;
  return last !== null && isCashierRouteAllowed(last, access) ? last : fallback;
}
