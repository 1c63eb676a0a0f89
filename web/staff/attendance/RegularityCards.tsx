'use client';

import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/foundation/ui';

export interface RegularityRow {
  staffId: string;
  name: string;
  roleTitle: string | null;
  currentStreak: number;
  attendanceRate: number;
  presentDays: number;
  periodDays: number;
}

interface RegularityAnswer {
  days: number;
  mostRegular: RegularityRow[];
  leastRegular: RegularityRow[];
}

export const REGULARITY_DAYS = 99;
const STREAK_HIGHLIGHT_DAYS = 7;
const LOW_RATE_PERCENT = 70;

function RegularityTable({ rows, best }: { rows: RegularityRow[]; best: boolean }) {
  if (rows.length === 0) return <p className="text-sm text-muted-foreground">No attendance data yet</p>;
  return (
    <table className="w-full text-sm">
      <thead>
        <tr className="text-left text-xs text-muted-foreground">
          <th className="py-1 font-medium">Staff</th>
          <th className="py-1 text-right font-medium">Streak</th>
          <th className="py-1 text-right font-medium">Rate</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row, i) => {
          const streakStrong = best && row.currentStreak >= STREAK_HIGHLIGHT_DAYS;
          const rateTone = best && i === 0 ? 'font-semibold text-emerald-700 dark:text-emerald-300' : !best && row.attendanceRate < LOW_RATE_PERCENT ? 'text-destructive' : '';
          return (
            <tr key={row.staffId} className="border-t">
              <td className="py-1.5">
                <div className="font-medium">{row.name}</div>
                {row.roleTitle ? <div className="text-xs text-muted-foreground">{row.roleTitle}</div> : null}
              </td>
              <td className={`py-1.5 text-right ${streakStrong ? 'font-semibold text-emerald-700 dark:text-emerald-300' : ''}`}>{row.currentStreak}d</td>
              <td className="py-1.5 text-right">
                <div className={rateTone}>{row.attendanceRate}%</div>
                <div className="text-xs text-muted-foreground">
                  {row.presentDays}/{row.periodDays} days
                </div>
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}

/** The most and least regular members over the last days. */
export function RegularityCards() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const answer = useQuery({
    queryKey: [...queryKeys.org(orgId), 'staff', 'regularity', REGULARITY_DAYS],
    queryFn: () => apiFetch<RegularityAnswer>(`/api/v1/staff/attendance/regularity?days=${REGULARITY_DAYS}`),
    enabled: orgId !== '',
  });
  const days = answer.data?.days ?? REGULARITY_DAYS;
  const failure = answer.isError ? <p role="alert" className="text-sm text-destructive">{answer.error instanceof Error ? answer.error.message : 'Could not load regularity'}</p> : null;
  return (
    <div className="grid gap-4 md:grid-cols-2">
      <Card>
        <CardHeader>
          <CardTitle>Most regular staff</CardTitle>
          <CardDescription>Last {days} days · sorted by streak</CardDescription>
          <p className="text-xs text-muted-foreground">Streak = consecutive present / half / leave days without absent</p>
        </CardHeader>
        <CardContent>{failure ?? (answer.data ? <RegularityTable rows={answer.data.mostRegular} best /> : <p className="text-sm text-muted-foreground">Loading…</p>)}</CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Least regular staff</CardTitle>
          <CardDescription>Lowest attendance rate in the same period</CardDescription>
          <p className="text-xs text-muted-foreground">Rate = paid days (present, half, leave) ÷ eligible days</p>
        </CardHeader>
        <CardContent>{failure ?? (answer.data ? <RegularityTable rows={answer.data.leastRegular} best={false} /> : <p className="text-sm text-muted-foreground">Loading…</p>)}</CardContent>
      </Card>
    </div>
  );
}
