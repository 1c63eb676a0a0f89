'use client';

import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { orgTodayKey } from '@/foundation/format';
import { useAuthStore } from '@/foundation/session';
import { Badge, Button, Card, CardContent, CardHeader, CardTitle, Dialog, DialogContent, DialogTitle } from '@/foundation/ui';
import { useAttendanceCapabilities } from '../access/attendanceCapabilities';
import { attendanceCountsText, isPendingReview, partitionTodayAttendance, photosDeletedForDay, type AttendanceBoardRow } from './todayAttendance';

const BOARD_REFRESH_MS = 30_000;
const PHOTO_CACHE_MS = 5 * 60_000;

interface PunchPhoto {
  url: string;
  latitude?: number | null;
  longitude?: number | null;
  accuracyMeters?: number | null;
  capturedAt?: string | null;
}

function PhotoCaption({ photo }: { photo: PunchPhoto }) {
  const at = photo.capturedAt ? new Intl.DateTimeFormat('en-IN', { dateStyle: 'medium', timeStyle: 'short' }).format(new Date(photo.capturedAt)) : '';
  const place =
    typeof photo.latitude === 'number' && typeof photo.longitude === 'number' ? `${photo.latitude.toFixed(5)}, ${photo.longitude.toFixed(5)}` : '';
  const accuracy = typeof photo.accuracyMeters === 'number' ? `±${Math.round(photo.accuracyMeters)} m` : '';
  return <div className="bg-black/60 px-1 text-[10px] text-white">{[at, place, accuracy].filter(Boolean).join(' · ')}</div>;
}

export function AttendancePhotoInline({ photoId, label }: { photoId: string; label: string }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const [open, setOpen] = useState(false);
  const photo = useQuery({
    queryKey: [...queryKeys.org(orgId), 'staff', 'attendance-photo', photoId],
    queryFn: () => apiFetch<PunchPhoto>(`/api/v1/staff/attendance/photos/${encodeURIComponent(photoId)}`),
    staleTime: PHOTO_CACHE_MS,
    retry: false,
  });
  if (photo.isError) return <p className="text-xs text-muted-foreground">{label} unavailable</p>;
  if (!photo.data) return <p className="text-xs text-muted-foreground">{label}…</p>;
  return (
    <div className="grid gap-1 text-xs">
      <span className="text-muted-foreground">{label}</span>
      <div className="relative h-14 w-14 overflow-hidden rounded">
        {/* eslint-disable-next-line @next/next/no-img-element */}
        <img src={photo.data.url} alt={label} className="h-14 w-14 object-cover" />
      </div>
      <PhotoCaption photo={photo.data} />
      <Button variant="link" size="sm" className="h-auto p-0 text-xs" onClick={() => setOpen(true)}>
        View on this page
      </Button>
      <Dialog open={open} onOpenChange={setOpen}>
        <DialogContent>
          <DialogTitle>{label}</DialogTitle>
          {/* eslint-disable-next-line @next/next/no-img-element */}
          <img src={photo.data.url} alt={label} className="max-h-[70vh] w-full object-contain" />
          <PhotoCaption photo={photo.data} />
        </DialogContent>
      </Dialog>
    </div>
  );
}

function BoardRow({ row, showPhotos }: { row: AttendanceBoardRow; showPhotos: boolean }) {
  const review = isPendingReview(row.attendance);
  const present = row.sessionStatus === 'OPEN' || row.sessionStatus === 'COMPLETED';
  const detail =
    row.sessionStatus === 'COMPLETED'
      ? `${row.checkInLabel} → ${row.checkOutLabel} · ${row.durationLabel}`
      : row.sessionStatus === 'OPEN'
        ? row.checkInLabel
        : 'No check-in today';
  const badge = review ? 'Needs review' : row.sessionStatus === 'OPEN' ? 'Checked in' : row.sessionStatus === 'COMPLETED' ? 'Checked out' : 'Not in';
  return (
    <li className={`grid gap-2 py-3 ${review ? 'rounded-md bg-amber-50 px-2 dark:bg-amber-950/30' : ''}`} data-testid="board-row">
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <div className="font-medium">{row.staff.name}</div>
          <div className="text-sm text-muted-foreground">{present ? detail : row.staff.roleTitle || detail}</div>
          {!present && row.staff.roleTitle ? <div className="text-xs text-muted-foreground">{detail}</div> : null}
        </div>
        <Badge variant={row.sessionStatus === 'OPEN' ? 'default' : 'secondary'}>{badge}</Badge>
      </div>
      {review ? <p className="text-xs text-amber-800 dark:text-amber-200">Needs owner review — no Present/Half/Absent until you decide on Staff → Attendance.</p> : null}
      {showPhotos && present ? (
        row.checkInPhoto?.id || row.checkOutPhoto?.id ? (
          <div className="flex gap-4">
            {row.checkInPhoto?.id ? <AttendancePhotoInline photoId={row.checkInPhoto.id} label="Check-in photo" /> : null}
            {row.sessionStatus === 'COMPLETED' && row.checkOutPhoto?.id ? <AttendancePhotoInline photoId={row.checkOutPhoto.id} label="Check-out photo" /> : null}
          </div>
        ) : (
          <p className="text-xs text-muted-foreground">No photo for this punch (barcode/manual check-in has no image).</p>
        )
      ) : null}
    </li>
  );
}

export function StaffTodayAttendanceBoard({ date }: { date: string }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const zone = useAuthStore((s) => s.timezone);
  const caps = useAttendanceCapabilities();
  const today = orgTodayKey(zone);
  const board = useQuery({
    queryKey: [...queryKeys.org(orgId), 'staff', 'board', date],
    queryFn: () => apiFetch<AttendanceBoardRow[]>(`/api/v1/staff/attendance?board=today&date=${encodeURIComponent(date)}`),
    refetchInterval: BOARD_REFRESH_MS,
    enabled: orgId !== '',
  });
  const rows = Array.isArray(board.data) ? board.data : [];
  const { checkedIn, checkedOut, notPresent } = partitionTodayAttendance(rows);
  const present = [...checkedIn, ...checkedOut];
  return (
    <Card>
      <CardHeader>
        <CardTitle>{date === today ? 'Today’s attendance' : `Attendance for ${date}`}</CardTitle>
        {rows.length > 0 ? <p className="text-sm text-muted-foreground" data-testid="board-counts">{attendanceCountsText(rows)}</p> : null}
        {photosDeletedForDay(date, today) ? <p className="text-xs text-muted-foreground">Attendance times are kept. Photos are deleted from storage after 45 days.</p> : null}
      </CardHeader>
      <CardContent>
        {board.isPending ? <p className="text-sm text-muted-foreground">Loading…</p> : null}
        {board.isError ? <p role="alert" className="text-sm text-destructive">{board.error instanceof Error ? board.error.message : 'Could not load attendance'}</p> : null}
        {board.isSuccess && rows.length === 0 ? <p className="text-sm text-muted-foreground">No active staff</p> : null}
        {rows.length > 0 ? (
          <div className="grid gap-6 md:grid-cols-2">
            <section>
              <h3 className="text-sm font-semibold">Present ({present.length})</h3>
              {present.length === 0 ? <p className="py-3 text-sm text-muted-foreground">No one has checked in yet.</p> : null}
              <ul className="divide-y">
                {present.map((row) => (
                  <BoardRow key={row.staff.id} row={row} showPhotos={caps.canViewOthers} />
                ))}
              </ul>
            </section>
            <section>
              <h3 className="text-sm font-semibold">Not present ({notPresent.length})</h3>
              {notPresent.length === 0 ? <p className="py-3 text-sm text-muted-foreground">Everyone is in today.</p> : null}
              <ul className="divide-y">
                {notPresent.map((row) => (
                  <BoardRow key={row.staff.id} row={row} showPhotos={false} />
                ))}
              </ul>
            </section>
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}
