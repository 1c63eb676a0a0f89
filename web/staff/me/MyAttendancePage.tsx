'use client';

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR, orgTodayKey } from '@/foundation/format';
import { isModuleEnabled } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { Button, Card, CardContent, CardHeader, CardTitle, PageContainer, PageHeader, PageLoader, ShopNavLink } from '@/foundation/ui';
import { useAttendanceCapabilities } from '../access/attendanceCapabilities';
import { StaffAttendanceScanner } from '../attendance/StaffAttendanceScanner';
import { monthName } from '../payroll/payrollRecord';
import { readGeofence } from '../photo/attendanceGeo';
import { AttendancePhotoCaptureDialog, type PhotoOverlayBrand } from '../photo/AttendancePhotoCaptureDialog';
import { AttendanceGeoStatus, useAttendanceGeo } from '../photo/useAttendanceGeo';
import { ownMonthCalendar, ownMonthCounts, shiftMonth, WEEKDAY_HEADS, type OwnDay, type YearMonth } from './ownMonth';

export const NOT_LINKED_TEXT = 'Your login is not linked to a staff profile yet. Ask the shop owner to link your account under Staff → People.';

interface MyProfile {
  id: string;
  name: string;
  roleTitle: string | null;
  commissionType?: string | null;
}

interface OwnMonthAnswer {
  days: OwnDay[];
  today: string;
}

interface CommissionAnswer {
  config: { commissionType: string | null } | null;
  commissionPaise: string | number | null;
  eligibleSalesPaise: string | number | null;
}

const TONE: Record<string, string> = {
  P: 'bg-emerald-100 text-emerald-900 dark:bg-emerald-900/40 dark:text-emerald-100',
  H: 'bg-sky-100 text-sky-900 dark:bg-sky-900/40 dark:text-sky-100',
  A: 'bg-rose-100 text-rose-900 dark:bg-rose-900/40 dark:text-rose-100',
  L: 'bg-violet-100 text-violet-900 dark:bg-violet-900/40 dark:text-violet-100',
  R: 'bg-amber-100 text-amber-900 dark:bg-amber-900/40 dark:text-amber-100',
};

function CommissionCard({ month }: { month: YearMonth }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const commission = useQuery({
    queryKey: [...queryKeys.org(orgId), 'staff', 'my-commission', month.year, month.month],
    queryFn: () => apiFetch<CommissionAnswer>(`/api/v1/staff/commission?year=${month.year}&month=${month.month}`),
    retry: false,
  });
  const plan = commission.data?.config?.commissionType ?? 'NONE';
  return (
    <Card>
      <CardHeader className="flex-row items-center justify-between gap-2">
        <CardTitle className="text-base">Sales commission</CardTitle>
        <ShopNavLink href="/shop/my-sales" className="text-sm underline">
          My sales
        </ShopNavLink>
      </CardHeader>
      <CardContent className="text-sm">
        {commission.isPending ? <p className="text-muted-foreground">Loading this month…</p> : null}
        {commission.isError ? <p className="text-muted-foreground">Commission details are on My sales (or ask the owner to enable View own sales).</p> : null}
        {commission.data && plan === 'NONE' ? <p className="text-muted-foreground">No commission plan on your profile yet — owner sets this under Staff → People.</p> : null}
        {commission.data && plan !== 'NONE' ? (
          <div>
            <p className="text-lg font-semibold">{formatINR(commission.data.commissionPaise ?? 0)}</p>
            <p className="text-muted-foreground">
              {monthName(month.month)} {month.year} · eligible {formatINR(commission.data.eligibleSalesPaise ?? 0)}
            </p>
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}

interface PhotoGeoStatus {
  available: boolean;
  orgEnabled: boolean;
  geofence: unknown;
  openSession: { checkInLabel: string } | null;
  overlay: PhotoOverlayBrand;
}

/** The photo punch buttons, the location banner while the dialog is shut, and the dialog. */
function PhotoPunch({ zone }: { zone: string }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const client = useQueryClient();
  const [open, setOpen] = useState(false);
  const status = useQuery({
    queryKey: [...queryKeys.org(orgId), 'staff', 'photo-geo-status'],
    queryFn: () => apiFetch<PhotoGeoStatus>('/api/v1/staff/attendance/photo-geo-status'),
    enabled: orgId !== '',
    retry: false,
  });
  const available = status.data?.available === true;
  const fence = readGeofence(status.data?.geofence);
  const geo = useAttendanceGeo({ enabled: available && !open, geofence: fence });
  if (!status.data) return null;
  if (!status.data.orgEnabled) return <p className="text-xs text-muted-foreground">Ask your owner to enable Photo + GPS under Settings → Organization.</p>;
  if (!available) return null;
  const openSession = status.data.openSession ?? null;
  return (
    <div className="grid gap-2">
      <Button size="lg" variant="outline" className="h-12 w-full text-base" onClick={() => setOpen(true)}>
        {openSession ? 'Check out with photo' : 'Check in with photo'}
      </Button>
      {open ? null : <AttendanceGeoStatus ui={geo.ui} onRetry={geo.retry} />}
      <AttendancePhotoCaptureDialog
        open={open}
        onOpenChange={setOpen}
        onSuccess={() => void client.invalidateQueries({ queryKey: [...queryKeys.org(orgId), 'staff'] })}
        geofence={fence}
        initialWarm={geo.warm}
        openSession={openSession}
        overlayBrand={status.data.overlay}
        timezone={zone}
      />
    </div>
  );
}

function MonthCard({ month, onMonth }: { month: YearMonth; onMonth(m: YearMonth): void }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const answer = useQuery({
    queryKey: [...queryKeys.org(orgId), 'staff', 'my-attendance', month.year, month.month],
    queryFn: () => apiFetch<OwnMonthAnswer>(`/api/v1/staff/me/attendance?year=${month.year}&month=${month.month}`),
    retry: false,
  });
  const days = answer.data?.days ?? [];
  const counts = ownMonthCounts(month, days);
  const weeks = ownMonthCalendar(month, days);
  const figures: [string, number][] = [
    ['Present', counts.present],
    ['Half day', counts.halfDay],
    ['Absent', counts.absent],
    ['Paid leave', counts.paidLeave],
    ['Unmarked', counts.unmarked],
  ];
  return (
    <Card>
      <CardHeader className="flex-row items-center justify-between gap-2">
        <CardTitle data-testid="own-month-title">
          {monthName(month.month)} {month.year}
        </CardTitle>
        <div className="flex gap-2">
          <Button size="sm" variant="outline" onClick={() => onMonth(shiftMonth(month, -1))}>
            Prev
          </Button>
          <Button size="sm" variant="outline" onClick={() => onMonth(shiftMonth(month, 1))}>
            Next
          </Button>
        </div>
      </CardHeader>
      <CardContent className="grid gap-4">
        {answer.isPending ? <p className="text-sm text-muted-foreground">Loading attendance...</p> : null}
        {answer.isError ? (
          <p role="alert" className="text-sm text-destructive">
            {answer.error instanceof Error ? answer.error.message : 'Could not load attendance'}
          </p>
        ) : null}
        <dl className="grid grid-cols-5 gap-2 text-center text-sm" data-testid="own-counts">
          {figures.map(([label, n]) => (
            <div key={label} className="rounded-md border p-2">
              <dt className="text-xs text-muted-foreground">{label}</dt>
              <dd className="text-lg font-semibold">{n}</dd>
            </div>
          ))}
        </dl>
        <table className="w-full table-fixed text-center text-sm" data-testid="own-calendar">
          <thead>
            <tr>
              {WEEKDAY_HEADS.map((d) => (
                <th key={d} className="py-1 text-xs font-medium text-muted-foreground">
                  {d}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {weeks.map((week, i) => (
              <tr key={i}>
                {week.map((cell, j) => (
                  <td key={j} className="p-0.5">
                    {cell ? (
                      <div title={cell.mark.title} className={`grid rounded-md py-1 ${TONE[cell.mark.letter] ?? 'text-muted-foreground'}`}>
                        <span className="text-xs">{cell.day}</span>
                        <span className="font-semibold">{cell.mark.letter}</span>
                      </div>
                    ) : null}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </CardContent>
    </Card>
  );
}

/** "/staff/me": the member's own month, their punches and this month's commission. */
export function MyAttendancePage() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const zone = useAuthStore((s) => s.timezone);
  const modules = useAuthStore((s) => s.enabledModules);
  const caps = useAttendanceCapabilities();
  const today = orgTodayKey(zone);
  const [month, setMonth] = useState<YearMonth>({ year: Number(today.slice(0, 4)), month: Number(today.slice(5, 7)) });
  const profile = useQuery({
    queryKey: [...queryKeys.org(orgId), 'staff', 'me'],
    queryFn: () => apiFetch<MyProfile>('/api/v1/staff/me'),
    enabled: orgId !== '',
    retry: false,
  });
  if (profile.isPending) return <PageLoader label="Loading your profile..." />;
  if (profile.isError || !profile.data) {
    return (
      <PageContainer>
        <PageHeader title="My Attendance" />
        <p className="text-sm text-muted-foreground">{NOT_LINKED_TEXT}</p>
        <ShopNavLink href="/settings/profile" className="mt-3 inline-block text-sm underline">
          Back to profile
        </ShopNavLink>
      </PageContainer>
    );
  }
  const me = profile.data;
  const showCommission = Boolean(caps.linkedStaffId) && isModuleEnabled(modules, 'shop_sales');
  return (
    <PageContainer>
      <PageHeader title="My Attendance" description={`${me.name}${me.roleTitle ? ` · ${me.roleTitle}` : ''}`} />
      <div className="grid gap-4 lg:grid-cols-[minmax(0,1fr)_20rem]">
        <MonthCard month={month} onMonth={setMonth} />
        <div className="grid content-start gap-4">
          {caps.canMark ? (
            <Card>
              <CardContent className="grid gap-3 p-4">
                <StaffAttendanceScanner variant="bigAction" label={caps.selfScanOnly ? 'Scan my attendance' : 'Scan attendance'} selfScanOnly={caps.selfScanOnly} />
                <PhotoPunch zone={zone} />
              </CardContent>
            </Card>
          ) : null}
          {showCommission ? <CommissionCard month={{ year: Number(today.slice(0, 4)), month: Number(today.slice(5, 7)) }} /> : null}
        </div>
      </div>
    </PageContainer>
  );
}
