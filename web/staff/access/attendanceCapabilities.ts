/** The attendance rights of the signed-in user, from the role or the linked member's access. */
import { canManageOrg, hasPermission, type Permission } from '@/foundation/org/permissions';
import { shopStaffAccessApplies, useAuthStore } from '@/foundation/session';
import { parseStaffAccess } from './staffAccess';

export const ATTENDANCE_EDIT_WINDOW_HOURS = 72;

export interface AttendanceCapabilities {
  canViewOwn: boolean;
  canViewOthers: boolean;
  canMark: boolean;
  canMarkOthers: boolean;
  canEdit: boolean;
  canEditOthers: boolean;
  selfScanOnly: boolean;
  editWindowHours: number;
  linkedStaffId: string | null;
}

export interface CapabilityInput {
  role: string | null | undefined;
  businessType: string | null | undefined;
  linkedStaffId: string | null | undefined;
  linkedStaffAccess: unknown;
}

function capabilities(rights: Omit<AttendanceCapabilities, 'canEdit' | 'selfScanOnly' | 'editWindowHours' | 'linkedStaffId'>, linkedStaffId: string | null): AttendanceCapabilities {
  return {
    ...rights,
    canEdit: false,
    selfScanOnly: rights.canMark && !rights.canMarkOthers,
    editWindowHours: ATTENDANCE_EDIT_WINDOW_HOURS,
    linkedStaffId,
  };
}

// A permission named by the rule may not be granted to any role yet; unknown ones hold nothing.
function holds(role: string, permission: string): boolean {
  return hasPermission(role, permission as Permission);
}

export function attendanceCapabilitiesFor(input: CapabilityInput): AttendanceCapabilities {
  const linkedStaffId = input.linkedStaffId ?? null;
  const { role } = input;
  if (canManageOrg(role)) {
    return { ...capabilities({ canViewOwn: true, canViewOthers: true, canMark: true, canMarkOthers: true, canEditOthers: true }, linkedStaffId), selfScanOnly: false };
  }
  if (!role) return capabilities({ canViewOwn: false, canViewOthers: false, canMark: false, canMarkOthers: false, canEditOthers: false }, linkedStaffId);
  if (shopStaffAccessApplies(role, input.businessType)) {
    const access = parseStaffAccess(input.linkedStaffAccess);
    return capabilities(
      {
        canViewOwn: access.canViewOwnAttendance,
        canViewOthers: access.canViewAllAttendance,
        canMark: access.canMarkAttendance,
        canMarkOthers: access.canMarkOthersAttendance,
        canEditOthers: access.canEditOthersAttendance,
      },
      linkedStaffId,
    );
  }
  const mark = holds(role, 'attendance.mark');
  return capabilities(
    {
      canViewOwn: holds(role, 'attendance.view_own') || mark || holds(role, 'staff.view'),
      canViewOthers: holds(role, 'attendance.view_all') || holds(role, 'staff.view'),
      canMark: mark,
      canMarkOthers: holds(role, 'attendance.mark_others'),
      canEditOthers: holds(role, 'attendance.edit_others') || holds(role, 'attendance.edit'),
    },
    linkedStaffId,
  );
}

export function useAttendanceCapabilities(): AttendanceCapabilities {
  const role = useAuthStore((s) => s.role);
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const linkedStaffId = useAuthStore((s) => s.linkedStaffId);
  const linkedStaffAccess = useAuthStore((s) => s.linkedStaffAccess);
  return attendanceCapabilitiesFor({ role, businessType, linkedStaffId, linkedStaffAccess });
}
