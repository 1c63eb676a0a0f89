/**
 * The staff access flags a shop member's linked staff record carries. The session keeps them as
 * the cloud sent them (a flag is on only when it is exactly true); the staff and counter areas
 * read them with their own rules.
 */

export const STAFF_ACCESS_FLAGS = [
  'canBill',
  'canProcessReturns',
  'canViewOwnAttendance',
  'canViewOwnSales',
  'canManageInventory',
  'canViewAllAttendance',
  'canViewAllSales',
  'canViewOwnDeliveries',
  'canUpdateDeliveryStatus',
  'canManageCourierShipments',
  'canMarkAttendance',
  'canMarkOthersAttendance',
  'canEditAttendance',
  'canEditOthersAttendance',
  'canUsePhotoGeoAttendance',
  'canViewInventoryReadOnly',
  'canRedeemLoyalty',
  'canUseWallet',
  'canRedeemGiftCard',
] as const;

export type StaffAccessFlag = (typeof STAFF_ACCESS_FLAGS)[number];

export type StaffAccess = Record<StaffAccessFlag, boolean>;

/** Every flag off. */
export function defaultStaffAccess(): StaffAccess {
  return Object.fromEntries(STAFF_ACCESS_FLAGS.map((flag) => [flag, false])) as StaffAccess;
}

/** The flags of a stored or delivered value; anything that is not an object grants nothing. */
export function readStaffAccessFlags(value: unknown): StaffAccess {
  const access = defaultStaffAccess();
  if (typeof value !== 'object' || value === null) return access;
  const record = value as Record<string, unknown>;
  for (const flag of STAFF_ACCESS_FLAGS) access[flag] = record[flag] === true;
  return access;
}
