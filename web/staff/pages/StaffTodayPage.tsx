'use client';

import { useSearchParams } from 'next/navigation';
import { isModuleEnabled } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { PageContainer, PageHeader, PageLoader, ShopNavLink } from '@/foundation/ui';
import { useAttendanceCapabilities } from '../access/attendanceCapabilities';
import { StaffAttendanceScanner } from '../attendance/StaffAttendanceScanner';
import { StaffTodayAttendanceBoard } from '../attendance/StaffTodayAttendanceBoard';
import { resolveStaffDayDate } from '../attendance/todayAttendance';
import { orgTodayKey } from '@/foundation/format';
import { useStaffRedirect } from './useStaffRedirect';

export function StaffTodayPage() {
  const zone = useAuthStore((s) => s.timezone);
  const modules = useAuthStore((s) => s.enabledModules);
  const enableStaff = useAuthStore((s) => s.enableStaff);
  const caps = useAttendanceCapabilities();
  const query = useSearchParams();
  const staffOn = enableStaff || isModuleEnabled(modules, 'staff');
  const target = !staffOn ? '/settings/organization' : caps.canViewOthers ? null : caps.canViewOwn ? '/staff/me' : '/dashboard';
  useStaffRedirect(target);
  if (target) return <PageLoader label="Opening today's attendance..." />;
  const date = resolveStaffDayDate(query.get('date'), zone);
  const isToday = date === orgTodayKey(zone);
  return (
    <PageContainer>
      <PageHeader
        title={isToday ? 'Today’s staff' : `Staff on ${date}`}
        description="Who is present and who has not checked in yet"
        actions={
          <div className="flex items-center gap-3">
            {caps.canMark ? <StaffAttendanceScanner label={caps.selfScanOnly ? 'My scan' : 'Scan staff'} selfScanOnly={caps.selfScanOnly} /> : null}
            <ShopNavLink href="/staff" className="text-sm font-medium underline underline-offset-2">
              Staff hub
            </ShopNavLink>
          </div>
        }
      />
      <StaffTodayAttendanceBoard date={date} />
    </PageContainer>
  );
}
