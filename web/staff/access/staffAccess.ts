/**
 * What a staff member may do inside the shop: the designations' presets, how a stored value
 * reads back, and the form's write-includes-read rule.
 */
import { STAFF_ACCESS_FLAGS, defaultStaffAccess, type StaffAccess, type StaffAccessFlag } from '@/foundation/session';

export { STAFF_ACCESS_FLAGS, defaultStaffAccess, type StaffAccess, type StaffAccessFlag };

const ATTENDANCE_DEFAULT_FLAGS: readonly StaffAccessFlag[] = ['canViewOwnAttendance', 'canMarkAttendance', 'canUsePhotoGeoAttendance'];

/** The three attendance rights every new designation starts with. */
export function defaultStaffAttendanceAccess(): StaffAccess {
  const access = defaultStaffAccess();
  for (const flag of ATTENDANCE_DEFAULT_FLAGS) access[flag] = true;
  return access;
}

/** Rights that imply others; editing one's own attendance is never granted. */
export function normalizeStaffAccess(input: StaffAccess): StaffAccess {
  const access = { ...input };
  if (access.canManageInventory || access.canBill || access.canProcessReturns) access.canViewInventoryReadOnly = true;
  if (access.canMarkOthersAttendance) access.canMarkAttendance = true;
  access.canEditAttendance = false;
  if (access.canManageCourierShipments) access.canUpdateDeliveryStatus = true;
  return access;
}

/**
 * A stored template or member access. A flag is on only when it holds exactly true. A value
 * with no flag set at all (`{}`, junk) gets the attendance defaults; one where the owner saved
 * flags and turned every one off keeps them all off.
 */
export function parseStaffAccess(value: unknown): StaffAccess {
  const access = defaultStaffAccess();
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return access;
  const record = value as Record<string, unknown>;
  for (const flag of STAFF_ACCESS_FLAGS) access[flag] = record[flag] === true;
  const anyOn = STAFF_ACCESS_FLAGS.some((flag) => access[flag]);
  const anyChosen = STAFF_ACCESS_FLAGS.some((flag) => typeof record[flag] === 'boolean');
  if (!anyOn && !anyChosen) for (const flag of ATTENDANCE_DEFAULT_FLAGS) access[flag] = true;
  return normalizeStaffAccess(access);
}

/** The editor's switches as stored: write rights include reading, so the read-only flag is dropped. */
export function staffAccessFromForm(form: Partial<Record<StaffAccessFlag, unknown>>): StaffAccess {
  const access = defaultStaffAttendanceAccess();
  for (const flag of STAFF_ACCESS_FLAGS) if (typeof form[flag] === 'boolean') access[flag] = form[flag] as boolean;
  const normal = normalizeStaffAccess(access);
  if (normal.canBill || normal.canProcessReturns || normal.canManageInventory) normal.canViewInventoryReadOnly = false;
  return normal;
}

function withFlags(base: StaffAccess, flags: readonly StaffAccessFlag[]): StaffAccess {
  const access = { ...base };
  for (const flag of flags) access[flag] = true;
  return normalizeStaffAccess(access);
}

/** A designation's starting rights; a key outside the list is a custom role. */
export function accessPresetForRole(roleKey: string | null | undefined): StaffAccess {
  const attendance = defaultStaffAttendanceAccess();
  const none = defaultStaffAccess();
  switch (roleKey) {
    case 'OWNER':
      return none;
    case 'MANAGER':
      return withFlags(attendance, ['canViewAllAttendance', 'canViewAllSales', 'canMarkOthersAttendance', 'canEditOthersAttendance']);
    case 'SALES_STAFF':
      return withFlags(attendance, ['canViewOwnSales']);
    case 'CASHIER':
      return withFlags(attendance, ['canBill', 'canViewOwnSales']);
    case 'PACKER':
      return withFlags(attendance, []);
    case 'ACCOUNTANT':
      return withFlags(none, ['canViewAllSales', 'canViewOwnAttendance']);
    case 'INVENTORY_MANAGER':
      return withFlags(none, ['canManageInventory', 'canViewOwnAttendance']);
    case 'DELIVERY_STAFF':
      return withFlags(none, ['canViewOwnDeliveries', 'canUpdateDeliveryStatus', 'canManageCourierShipments', 'canViewOwnAttendance']);
    case 'WAITER':
      return withFlags(none, ['canBill', 'canViewOwnAttendance', 'canViewOwnSales']);
    default:
      return withFlags(attendance, ['canViewOwnSales']);
  }
}

/** The login access editor's switches, in the order shown. */
export const STAFF_ACCESS_FLAG_LABELS: ReadonlyArray<readonly [StaffAccessFlag, string]> = [
  ['canBill', 'Can bill / cashier'],
  ['canProcessReturns', 'Returns & exchanges'],
  ['canViewInventoryReadOnly', 'View inventory (read-only)'],
  ['canManageInventory', 'Manage inventory'],
  ['canViewOwnSales', 'View own sales'],
  ['canViewAllSales', 'View all sales'],
  ['canMarkAttendance', 'Mark attendance'],
  ['canMarkOthersAttendance', "Mark others' attendance"],
  ['canViewOwnAttendance', 'View own attendance'],
  ['canViewAllAttendance', 'View all attendance'],
  ['canEditOthersAttendance', 'Edit attendance (back-date & change marked days)'],
  ['canUsePhotoGeoAttendance', 'Photo + GPS check-in'],
  ['canRedeemLoyalty', 'Redeem loyalty'],
  ['canUseWallet', 'Wallet payments'],
  ['canRedeemGiftCard', 'Gift cards'],
  ['canViewOwnDeliveries', 'Own deliveries'],
  ['canUpdateDeliveryStatus', 'Update delivery status'],
  ['canManageCourierShipments', 'Manage courier shipments (status, tracking, notes)'],
];

const SALES_FLAGS: readonly StaffAccessFlag[] = ['canBill', 'canProcessReturns', 'canViewInventoryReadOnly', 'canManageInventory', 'canViewOwnSales', 'canViewAllSales'];
const ATTENDANCE_FLAGS: readonly StaffAccessFlag[] = ['canMarkAttendance', 'canMarkOthersAttendance', 'canViewOwnAttendance', 'canViewAllAttendance', 'canEditOthersAttendance', 'canUsePhotoGeoAttendance'];
const ENGAGEMENT_FLAGS: readonly StaffAccessFlag[] = ['canRedeemLoyalty', 'canUseWallet', 'canRedeemGiftCard'];
const DELIVERY_FLAGS: readonly StaffAccessFlag[] = ['canViewOwnDeliveries', 'canUpdateDeliveryStatus', 'canManageCourierShipments'];

export interface AccessFlagScope {
  shopOrWholesale: boolean;
  shop: boolean;
  engagementOn: boolean;
  deliveriesOn: boolean;
}

/** The switches that mean something for this organisation. */
export function staffAccessFlagsShown(scope: AccessFlagScope): StaffAccessFlag[] {
  return STAFF_ACCESS_FLAG_LABELS.map(([flag]) => flag).filter((flag) => {
    if (ATTENDANCE_FLAGS.includes(flag)) return true;
    if (SALES_FLAGS.includes(flag)) return scope.shopOrWholesale;
    if (ENGAGEMENT_FLAGS.includes(flag)) return scope.shop && scope.engagementOn;
    if (DELIVERY_FLAGS.includes(flag)) return scope.shopOrWholesale && scope.deliveriesOn;
    return false;
  });
}
