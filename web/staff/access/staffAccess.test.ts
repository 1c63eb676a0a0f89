import { describe, expect, it } from 'vitest';
import { STAFF_ACCESS_FLAGS, accessPresetForRole, parseStaffAccess, staffAccessFromForm, type StaffAccessFlag } from './staffAccess';
import { attendanceCapabilitiesFor } from './attendanceCapabilities';

function on(access: Record<StaffAccessFlag, boolean>): StaffAccessFlag[] {
  return STAFF_ACCESS_FLAGS.filter((flag) => access[flag]).sort();
}

const ATTENDANCE = ['canMarkAttendance', 'canUsePhotoGeoAttendance', 'canViewOwnAttendance'];

describe('parseStaffAccess', () => {
  it.each<[string, unknown, string[]]>([
    ['an empty object gets the attendance defaults', {}, ATTENDANCE],
    ['junk values get the defaults', { canBill: 'yes', canMarkAttendance: 1 }, ATTENDANCE],
    ['not an object grants nothing', 'canBill', []],
    ['null grants nothing', null, []],
    ['an array grants nothing', ['canBill'], []],
    ['billing reads inventory and adds no attendance', { canBill: true }, ['canBill', 'canViewInventoryReadOnly']],
    ['editing own attendance is never on', { canEditAttendance: true }, []],
    ['marking others includes marking', { canMarkOthersAttendance: true }, ['canMarkAttendance', 'canMarkOthersAttendance']],
    ['courier work includes delivery status', { canManageCourierShipments: true }, ['canManageCourierShipments', 'canUpdateDeliveryStatus']],
  ])('%s', (_, value, expected) => {
    expect(on(parseStaffAccess(value))).toEqual([...expected].sort());
  });

  it('keeps a template the owner saved with every flag off all off', () => {
    const allOff = Object.fromEntries(STAFF_ACCESS_FLAGS.map((flag) => [flag, false]));
    expect(on(parseStaffAccess(allOff))).toEqual([]);
    expect(on(parseStaffAccess(staffAccessFromForm(allOff)))).toEqual([]);
  });
});

describe('staffAccessFromForm', () => {
  it('stores billing without the read-only flag, and reading it back turns it on again', () => {
    const stored = staffAccessFromForm({ canBill: true });
    expect(stored.canViewInventoryReadOnly).toBe(false);
    expect(stored.canBill).toBe(true);
    expect(stored.canMarkAttendance).toBe(true);
    expect(parseStaffAccess(stored).canViewInventoryReadOnly).toBe(true);
  });

  it('round-trips a form without write rights unchanged', () => {
    const form = { canViewInventoryReadOnly: true, canViewOwnSales: true, canMarkAttendance: false };
    const stored = staffAccessFromForm(form);
    expect(parseStaffAccess(stored)).toEqual(stored);
    expect(stored.canViewInventoryReadOnly).toBe(true);
    expect(stored.canMarkAttendance).toBe(false);
  });
});

describe('accessPresetForRole', () => {
  it.each<[string | null, string[]]>([
    ['OWNER', []],
    ['CASHIER', ['canBill', 'canViewInventoryReadOnly', 'canViewOwnSales', ...ATTENDANCE]],
    ['ACCOUNTANT', ['canViewAllSales', 'canViewOwnAttendance']],
    ['INVENTORY_MANAGER', ['canManageInventory', 'canViewInventoryReadOnly', 'canViewOwnAttendance']],
    ['MANAGER', ['canEditOthersAttendance', 'canMarkOthersAttendance', 'canViewAllAttendance', 'canViewAllSales', ...ATTENDANCE]],
    ['FOO', ['canViewOwnSales', ...ATTENDANCE]],
    [null, ['canViewOwnSales', ...ATTENDANCE]],
  ])('%s', (role, expected) => {
    expect(on(accessPresetForRole(role))).toEqual([...expected].sort());
    expect(accessPresetForRole(role)).toEqual(role === 'FOO' || role === null ? accessPresetForRole('CUSTOM') : accessPresetForRole(role));
  });
});

describe('attendanceCapabilitiesFor', () => {
  const base = { businessType: 'SHOPKEEPER', linkedStaffId: 'st-1', linkedStaffAccess: {} };
  it.each([
    ['owner: everything, not self-scan only', { role: 'OWNER' }, { canMark: true, canMarkOthers: true, canViewOthers: true, canEditOthers: true, selfScanOnly: false }],
    ['linked cashier who may mark: self-scan only', { role: 'CASHIER', linkedStaffAccess: { canMarkAttendance: true } }, { canMark: true, canMarkOthers: false, canViewOthers: false, selfScanOnly: true }],
    ['shop manager by its flags', { role: 'PARTNER', linkedStaffAccess: accessPresetForRole('MANAGER') }, { canMark: true, canMarkOthers: true, canViewOthers: true, selfScanOnly: false }],
    ['accountant of a contractor by permissions', { role: 'ACCOUNTANT', businessType: 'CONTRACTOR' }, { canMark: true, canMarkOthers: true, canViewOthers: true, canEditOthers: true, selfScanOnly: false }],
    ['viewer of a contractor sees but does not mark', { role: 'VIEWER', businessType: 'CONTRACTOR' }, { canMark: false, canViewOwn: true, canViewOthers: true, selfScanOnly: false }],
    ['no role: nothing', { role: null }, { canMark: false, canViewOwn: false, canViewOthers: false, selfScanOnly: false }],
  ])('%s', (_, input, expected) => {
    const caps = attendanceCapabilitiesFor({ ...base, ...input });
    expect(caps).toMatchObject({ ...expected, canEdit: false, editWindowHours: 72, linkedStaffId: 'st-1' });
  });
});
