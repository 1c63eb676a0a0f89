'use client';

import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { Card, CardContent, CardHeader, CardTitle, Dialog, DialogContent, DialogDescription, DialogTitle } from '@/foundation/ui';
import { monthName } from '../payroll/payrollRecord';
import { AttendancePhotoInline } from './StaffTodayAttendanceBoard';
import { gridDayMark, type DayLike } from './attendanceMarks';

interface GridRow {
  staff: { id: string; name: string };
  days: { date: string; attendance: (DayLike & { id?: string }) | null }[];
}

interface GridAnswer {
  dayKeys: string[];
  rows: GridRow[];
}

interface DayPhotos {
  staffName: string;
  date: string;
  absentOnly: boolean;
  checkInLabel: string | null;
  checkOutLabel: string | null;
  durationLabel: string | null;
  checkInPhoto: { id: string } | null;
  checkOutPhoto: { id: string } | null;
  noPhotoReason: string | null;
}

const LEGEND = ['PRESENT', 'HALF_DAY', 'PENDING_REVIEW', 'ABSENT', 'PAID_LEAVE'] as const;

const CELL_TONE: Record<string, string> = {
  P: 'bg-emerald-100 text-emerald-900 dark:bg-emerald-900/40 dark:text-emerald-100',
  H: 'bg-sky-100 text-sky-900 dark:bg-sky-900/40 dark:text-sky-100',
  A: 'bg-rose-100 text-rose-900 dark:bg-rose-900/40 dark:text-rose-100',
  L: 'bg-violet-100 text-violet-900 dark:bg-violet-900/40 dark:text-violet-100',
  '?': 'bg-amber-100 text-amber-900 dark:bg-amber-900/40 dark:text-amber-100',
};

function DayPhotosDialog({ staffId, date, status, onClose }: { staffId: string; date: string; status: string; onClose(): void }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const photos = useQuery({
    queryKey: [...queryKeys.org(orgId), 'staff', 'day-photos', staffId, date],
    queryFn: () => apiFetch<DayPhotos>(`/api/v1/staff/attendance/day-photos?staffId=${encodeURIComponent(staffId)}&date=${date}`),
    retry: false,
  });
  const p = photos.data;
  return (
    <Dialog open onOpenChange={(open) => (open ? null : onClose())}>
      <DialogContent>
        <DialogTitle>{p ? `${p.staffName} · ${p.date}` : date}</DialogTitle>
        <DialogDescription>{status}. Check-in and check-out photos for this day when Photo + GPS was used.</DialogDescription>
        {photos.isPending ? <p className="text-sm text-muted-foreground">Loading…</p> : null}
        {photos.isError ? <p role="alert" className="text-sm text-destructive">{photos.error instanceof Error ? photos.error.message : 'Could not load photos'}</p> : null}
        {p?.absentOnly ? <p className="text-sm">Absent — no check-in that day.</p> : null}
        {p && !p.absentOnly ? (
          <div className="grid gap-3 text-sm">
            <p>
              {p.checkInLabel ? `In ${p.checkInLabel}` : 'No check-in time'}
              {p.checkOutLabel ? ` · Out ${p.checkOutLabel}` : ''}
              {p.durationLabel ? ` · ${p.durationLabel}` : ''}
            </p>
            {p.checkInPhoto || p.checkOutPhoto ? (
              <div className="flex gap-4">
                {p.checkInPhoto ? <AttendancePhotoInline photoId={p.checkInPhoto.id} label="Check-in photo" /> : <p className="text-xs text-muted-foreground">No check-in photo</p>}
                {p.checkOutPhoto ? <AttendancePhotoInline photoId={p.checkOutPhoto.id} label="Check-out photo" /> : <p className="text-xs text-muted-foreground">No check-out photo</p>}
              </div>
            ) : (
              <p className="text-muted-foreground">{p.noPhotoReason || 'Not checked in via photo.'}</p>
            )}
          </div>
        ) : null}
      </DialogContent>
    </Dialog>
  );
}

/** The month of the chosen day, one row per active member and one letter per day. */
export function MonthlyAttendanceGrid({ date }: { date: string }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const year = Number(date.slice(0, 4));
  const month = Number(date.slice(5, 7));
  const [open, setOpen] = useState<{ staffId: string; date: string; status: string } | null>(null);
  const grid = useQuery({
    queryKey: [...queryKeys.org(orgId), 'staff', 'grid', year, month],
    queryFn: () => apiFetch<GridAnswer>(`/api/v1/staff/attendance?year=${year}&month=${month}`),
    enabled: orgId !== '',
  });
  const keys = grid.data?.dayKeys ?? [];
  const rows = grid.data?.rows ?? [];
  return (
    <Card>
      <CardHeader className="gap-2">
        <CardTitle>
          Monthly grid — {monthName(month)} {year}
        </CardTitle>
        <div className="flex flex-wrap gap-3 text-xs text-muted-foreground" data-testid="grid-legend">
          {LEGEND.map((status) => {
            const mark = gridDayMark({ status });
            return (
              <span key={status}>
                <b>{mark.letter}</b> {mark.title}
              </span>
            );
          })}
          <span>
            <b>·</b> Unmarked
          </span>
        </div>
        <p className="text-xs text-muted-foreground">
          Blank days follow the unmarked-day rule (Present / Absent / Ignore) in Settings → Attendance rules. Click P / H / ? / A / L to view that day’s photos when Photo + GPS was used.
        </p>
      </CardHeader>
      <CardContent>
        {grid.isPending ? <p className="text-sm text-muted-foreground">Loading…</p> : null}
        {grid.isError ? <p role="alert" className="text-sm text-destructive">{grid.error instanceof Error ? grid.error.message : 'Could not load the month'}</p> : null}
        {grid.isSuccess && rows.length === 0 ? <p className="text-sm text-muted-foreground">No active staff to show</p> : null}
        {rows.length > 0 ? (
          <div className="overflow-x-auto">
            <table className="border-collapse text-xs" data-testid="attendance-grid">
              <thead>
                <tr>
                  <th className="sticky left-0 bg-card px-2 py-1 text-left font-medium">Staff</th>
                  {keys.map((key) => (
                    <th key={key} className="w-6 px-0.5 py-1 text-center font-normal text-muted-foreground">
                      {Number(key.slice(8, 10))}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {rows.map((row) => (
                  <tr key={row.staff.id} className="border-t">
                    <th className="sticky left-0 max-w-[10rem] truncate bg-card px-2 py-1 text-left font-medium">{row.staff.name}</th>
                    {row.days.map((day) => {
                      const mark = gridDayMark(day.attendance);
                      const marked = mark.letter !== '·';
                      return (
                        <td key={day.date} className="p-0.5 text-center">
                          {marked ? (
                            <button
                              type="button"
                              title={mark.title}
                              aria-label={`${row.staff.name} ${day.date}: ${mark.title}`}
                              className={`h-6 w-6 rounded font-semibold ${CELL_TONE[mark.letter] ?? ''}`}
                              onClick={() => setOpen({ staffId: row.staff.id, date: day.date, status: mark.title })}
                            >
                              {mark.letter}
                            </button>
                          ) : (
                            <span title={mark.title} className="inline-block h-6 w-6 leading-6 text-muted-foreground">
                              ·
                            </span>
                          )}
                        </td>
                      );
                    })}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        ) : null}
      </CardContent>
      {open ? <DayPhotosDialog staffId={open.staffId} date={open.date} status={open.status} onClose={() => setOpen(null)} /> : null}
    </Card>
  );
}
