'use client';

import { useEffect, useMemo, useState } from 'react';
import { Button } from '@/foundation/ui';
import { deriveAttendanceGeoUi, GPS_FALLBACK_READY_MS, type AttendanceGeoUi, type Geofence, type WarmReading } from './attendanceGeo';
import { startClientGeoSession } from './clientGeo';

interface SessionState {
  warm: WarmReading | null;
  denied: boolean;
  message: string | null;
  settled: boolean;
}

/** The location session while `enabled`: restarted when the fence changes or on retry; settled after 12 s. */
export function useAttendanceGeo({ enabled, geofence, initialWarm = null }: { enabled: boolean; geofence: Geofence | null; initialWarm?: WarmReading | null }) {
  const [state, setState] = useState<SessionState>({ warm: initialWarm, denied: false, message: null, settled: false });
  const [attempt, setAttempt] = useState(0);
  const fenceKey = geofence ? `${geofence.latitude},${geofence.longitude},${geofence.radiusMeters},${geofence.required}` : '';
  useEffect(() => {
    if (!enabled) return undefined;
    const timer = setTimeout(() => setState((s) => ({ ...s, settled: true })), GPS_FALLBACK_READY_MS);
    const stop = startClientGeoSession((update) =>
      setState((s) => ({ ...s, warm: update.warm ?? s.warm, denied: update.denied, message: update.message })),
    );
    return () => {
      clearTimeout(timer);
      stop();
      setState((s) => ({ ...s, denied: false, message: null, settled: false }));
    };
  }, [enabled, fenceKey, attempt]);
  const ui = useMemo(
    () => deriveAttendanceGeoUi({ warm: state.warm, denied: state.denied, message: state.message, geofence, elapsedMs: state.settled ? GPS_FALLBACK_READY_MS : 0 }),
    [state, geofence],
  );
  return { warm: state.warm, ui, retry: () => setAttempt((n) => n + 1) };
}

const TONES: Record<AttendanceGeoUi['kind'], string> = {
  ready: 'border-emerald-300 bg-emerald-50 text-emerald-900 dark:bg-emerald-950/40 dark:text-emerald-100',
  acquiring: 'border-muted bg-muted/40 text-foreground',
  outside: 'border-amber-300 bg-amber-50 text-amber-900 dark:bg-amber-950/40 dark:text-amber-100',
  blocked: 'border-amber-300 bg-amber-50 text-amber-900 dark:bg-amber-950/40 dark:text-amber-100',
  denied: 'border-amber-300 bg-amber-50 text-amber-900 dark:bg-amber-950/40 dark:text-amber-100',
};

/** The location banner: a spinner while acquiring, a pin otherwise; a retry after a denial. */
export function AttendanceGeoStatus({ ui, onRetry }: { ui: AttendanceGeoUi; onRetry(): void }) {
  return (
    <div role="status" className={`flex items-center justify-between gap-2 rounded-md border px-3 py-2 text-sm ${TONES[ui.kind]}`} data-testid="geo-status" data-kind={ui.kind}>
      <span className="flex items-center gap-2">
        {ui.kind === 'acquiring' ? (
          <span aria-hidden className="inline-block h-3 w-3 animate-spin rounded-full border-2 border-current border-t-transparent" />
        ) : (
          <svg aria-hidden viewBox="0 0 24 24" className="h-4 w-4 shrink-0" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round">
            <path d="M12 21s-7-6.2-7-11.5A7 7 0 0 1 19 9.5C19 14.8 12 21 12 21z" />
            <circle cx="12" cy="9.5" r="2.5" />
          </svg>
        )}
        {ui.label}
      </span>
      {ui.kind === 'denied' ? (
        <Button size="sm" variant="outline" onClick={onRetry}>
          Try location again
        </Button>
      ) : null}
    </div>
  );
}
