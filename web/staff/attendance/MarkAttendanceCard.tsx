'use client';

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR, orgTodayKey } from '@/foundation/format';
import { useAuthStore } from '@/foundation/session';
import { Button, Card, CardContent, CardHeader, CardTitle, Input, Label, useToast } from '@/foundation/ui';
import { useAttendanceCapabilities } from '../access/attendanceCapabilities';
import type { StaffRecord } from '../records/staffRecord';
import { attendanceReportFileName, saveBlobAs, saveStaffReport, type ReportFormat } from '../reports/saveStaffReport';
import { StaffAttendanceScanner } from './StaffAttendanceScanner';
import { StaffTodayAttendanceBoard } from './StaffTodayAttendanceBoard';
import { attendanceNotesText, canUseMarkButton, highlightedStatus, isPendingReviewAttendance, MARKABLE_STATUSES, type MarkableStatus } from './attendanceMarks';
import { formatTimeLabel } from './attendanceLabels';
import type { AttendanceRecord } from './todayAttendance';

export const MARK_HINT = 'Everyone can mark today only. Once marked, only owner or this permission can change it (within 72 hours).';

interface DayRow {
  staff: StaffRecord;
  attendance: Partial<AttendanceRecord> | null;
}

function wageText(staff: StaffRecord): string {
  if (!staff.wagePaise || Number(staff.wagePaise) === 0) return ' · Salary not set';
  return ` · ${formatINR(staff.wagePaise)}${staff.wagePeriod === 'DAILY' ? '/day' : '/mo'}`;
}

/** The day's marking card: the board, the scanner, the report and one row of buttons per member. */
export function MarkAttendanceCard({ date, onDateChange }: { date: string; onDateChange(date: string): void }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const zone = useAuthStore((s) => s.timezone);
  const caps = useAttendanceCapabilities();
  const client = useQueryClient();
  const { toast } = useToast();
  const today = orgTodayKey(zone);
  const [saving, setSaving] = useState<string | null>(null);
  const [shown, setShown] = useState<Record<string, MarkableStatus | undefined>>({});
  const [downloading, setDownloading] = useState<ReportFormat | null>(null);
  const dayKey = [...queryKeys.org(orgId), 'staff', 'attendance-day', date] as const;
  const staffKey = [...queryKeys.org(orgId), 'staff', 'list'] as const;
  const staff = useQuery({
    queryKey: staffKey,
    queryFn: () => apiFetch<StaffRecord[]>('/api/v1/staff'),
    enabled: orgId !== '',
  });
  const day = useQuery({
    queryKey: dayKey,
    queryFn: () => apiFetch<AttendanceRecord[]>(`/api/v1/staff/attendance?date=${encodeURIComponent(date)}`),
    enabled: orgId !== '',
  });
  const members = (Array.isArray(staff.data) ? staff.data : []).filter((m) => m.status !== 'LEFT');
  const records = Array.isArray(day.data) ? day.data : [];
  const rows: DayRow[] = members.map((m) => ({ staff: m, attendance: records.find((r) => r.staffId === m.id) ?? null }));
  const refresh = () => client.invalidateQueries({ queryKey: [...queryKeys.org(orgId), 'staff'] });

  const mark = async (row: DayRow, status: MarkableStatus) => {
    const before = shown[row.staff.id];
    setShown((s) => ({ ...s, [row.staff.id]: status }));
    setSaving(row.staff.id);
    try {
      await apiFetch('/api/v1/staff/attendance', { method: 'POST', body: JSON.stringify({ staffId: row.staff.id, status, date }) });
      await refresh();
      setShown((s) => ({ ...s, [row.staff.id]: undefined }));
    } catch (error) {
      // The mark shown at once is taken back: the old highlight returns.
      setShown((s) => ({ ...s, [row.staff.id]: before }));
      toast({ title: 'Could not mark attendance', description: error instanceof Error ? error.message : undefined, variant: 'destructive' });
    } finally {
      setSaving(null);
    }
  };

  const markAll = async () => {
    setSaving('*');
    try {
      await apiFetch('/api/v1/staff/attendance', { method: 'POST', body: JSON.stringify({ status: 'PRESENT', date, bulk: true }) });
      await refresh();
    } catch (error) {
      toast({ title: 'Could not mark all present', description: error instanceof Error ? error.message : undefined, variant: 'destructive' });
    } finally {
      setSaving(null);
    }
  };

  const download = async (format: ReportFormat) => {
    setDownloading(format);
    try {
      const name = attendanceReportFileName(date, date, format);
      await saveStaffReport(`/api/v1/staff/attendance/export?from=${date}&to=${date}&format=${format}`, name, saveBlobAs);
      toast({ title: 'Report downloaded', description: name, variant: 'success' });
    } catch (error) {
      toast({ title: 'Download failed', description: error instanceof Error ? error.message : undefined, variant: 'destructive' });
    } finally {
      setDownloading(null);
    }
  };

  const pickDate = (value: string) => {
    // Only members who may edit others' attendance go back; the picker never passes today.
    if (!caps.canEditOthers || !value || value > today) onDateChange(today);
    else onDateChange(value);
  };

  return (
    <div className="grid min-w-0 grid-cols-1 gap-4">
      {date <= today ? <StaffTodayAttendanceBoard date={date} /> : null}
      <Card>
        <CardHeader className="gap-3">
          <div className="flex flex-wrap items-end justify-between gap-3">
            <CardTitle>Mark attendance</CardTitle>
            <div className="flex flex-wrap items-end gap-2">
              <div className="grid gap-1">
                <Label htmlFor="attendance-date">Date</Label>
                <Input
                  id="attendance-date"
                  type="date"
                  value={date}
                  max={today}
                  min={caps.canEditOthers ? undefined : today}
                  onChange={(e) => pickDate(e.target.value)}
                  className="w-40"
                />
              </div>
              {caps.canMark ? <StaffAttendanceScanner label={caps.canMarkOthers ? 'Scan Staff' : 'My scan'} selfScanOnly={caps.selfScanOnly} /> : null}
              {caps.canViewOthers ? (
                <>
                  <Button variant="outline" disabled={downloading !== null} onClick={() => void download('csv')}>
                    {downloading === 'csv' ? 'Preparing…' : 'Download report'}
                  </Button>
                  <Button variant="outline" disabled={downloading !== null} onClick={() => void download('pdf')}>
                    {downloading === 'pdf' ? 'Preparing…' : 'Download PDF'}
                  </Button>
                </>
              ) : null}
              {caps.canMark && caps.canMarkOthers ? (
                <Button disabled={saving !== null} onClick={() => void markAll()}>
                  Mark all present
                </Button>
              ) : null}
            </div>
          </div>
          <p className="text-xs text-muted-foreground">{MARK_HINT}</p>
        </CardHeader>
        <CardContent>
          {staff.isPending || day.isPending ? <p className="text-sm text-muted-foreground">Loading…</p> : null}
          {day.isError ? <p role="alert" className="text-sm text-destructive">{day.error instanceof Error ? day.error.message : 'Could not load attendance'}</p> : null}
          <ul className="divide-y">
            {rows.map((row) => {
              const pending = isPendingReviewAttendance(row.attendance);
              const decided = highlightedStatus(row.attendance) !== null;
              const current = shown[row.staff.id] ?? highlightedStatus(row.attendance);
              const usable = canUseMarkButton({ caps, saving: saving !== null, isToday: date === today, decided, staffId: row.staff.id });
              const inAt = row.attendance?.checkInAt ? ` · In ${formatTimeLabel(row.attendance.checkInAt, zone)}` : '';
              const outAt = row.attendance?.checkOutAt ? ` · Out ${formatTimeLabel(row.attendance.checkOutAt, zone)}` : '';
              const notes = attendanceNotesText(row.attendance?.notes);
              return (
                <li key={row.staff.id} className="grid gap-2 py-3 md:grid-cols-[minmax(0,1fr)_auto] md:items-center" data-testid="mark-row">
                  <div className="min-w-0">
                    <div className="font-medium">{row.staff.name}</div>
                    <div className="text-sm text-muted-foreground">
                      {row.staff.roleTitle}
                      {inAt}
                      {outAt}
                      {wageText(row.staff)}
                    </div>
                    {notes ? <div className="text-xs text-muted-foreground">{notes}</div> : null}
                    {pending ? <div className="text-xs text-amber-700 dark:text-amber-300">No day status yet — tap Present / Half / Absent / Leave to decide.</div> : null}
                  </div>
                  <div className="flex flex-wrap gap-1" role="group" aria-label={`Mark ${row.staff.name}`}>
                    {MARKABLE_STATUSES.map(({ status, button }) => (
                      <Button
                        key={status}
                        size="sm"
                        variant={current === status ? 'default' : 'outline'}
                        aria-pressed={current === status}
                        disabled={!usable}
                        onClick={() => void mark(row, status)}
                      >
                        {button}
                      </Button>
                    ))}
                  </div>
                </li>
              );
            })}
          </ul>
        </CardContent>
      </Card>
    </div>
  );
}
