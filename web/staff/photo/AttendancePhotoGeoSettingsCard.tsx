'use client';

import { useState } from 'react';
import { Button, Input, Label, Switch } from '@/foundation/ui';
import { DEFAULT_GEOFENCE_RADIUS_METERS } from './attendanceGeo';
import { readClientGeo } from './clientGeo';

export interface AttendancePhotoGeoForm {
  enabled: boolean;
  scope: 'all' | 'selected';
}

export interface AttendanceGeofenceForm {
  latitude: number;
  longitude: number;
  radiusMeters: number;
  required: boolean;
}

export const GEOFENCE_RADIUS_MIN = 10;
export const GEOFENCE_RADIUS_MAX = 5_000;

function recordOf(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

const finiteOr = (value: unknown, fallback: number) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

/** The photo mode as the form shows it: off unless set true, every marking member unless "selected". */
export function readAttendancePhotoGeoForm(settings: unknown): AttendancePhotoGeoForm {
  const mode = recordOf(recordOf(settings).attendancePhotoGeo);
  return { enabled: mode.enabled === true, scope: mode.scope === 'selected' ? 'selected' : 'all' };
}

export function clampGeofenceRadius(value: unknown): number {
  const radius = finiteOr(value, 0);
  if (radius === 0) return DEFAULT_GEOFENCE_RADIUS_METERS;
  return Math.min(GEOFENCE_RADIUS_MAX, Math.max(GEOFENCE_RADIUS_MIN, Math.round(radius)));
}

/** The fence as the form shows it: 0, 0 and 200 m, not required, until the shop saves its pin. */
export function readAttendanceGeofenceForm(settings: unknown): AttendanceGeofenceForm {
  const fence = recordOf(recordOf(settings).attendanceGeofence);
  return {
    latitude: finiteOr(fence.latitude, 0),
    longitude: finiteOr(fence.longitude, 0),
    radiusMeters: clampGeofenceRadius(fence.radiusMeters),
    required: fence.required === true,
  };
}

export interface AttendancePhotoGeoSettingsCardProps {
  photoGeo: AttendancePhotoGeoForm;
  geofence: AttendanceGeofenceForm;
  disabled?: boolean;
  onPhotoGeoChange(next: AttendancePhotoGeoForm): void;
  onGeofenceChange(next: AttendanceGeofenceForm): void;
}

/** The organisation's switch for photo punches and the optional fence around the shop. */
export function AttendancePhotoGeoSettingsCard({ photoGeo, geofence, disabled = false, onPhotoGeoChange, onGeofenceChange }: AttendancePhotoGeoSettingsCardProps) {
  const [reading, setReading] = useState(false);
  const [readError, setReadError] = useState<string | null>(null);
  const takeCurrentLocation = async () => {
    setReading(true);
    setReadError(null);
    try {
      const here = await readClientGeo();
      onGeofenceChange({ ...geofence, latitude: Number(here.latitude.toFixed(6)), longitude: Number(here.longitude.toFixed(6)) });
    } catch (error) {
      setReadError(error instanceof Error && error.message ? error.message : 'Could not read your location.');
    } finally {
      setReading(false);
    }
  };
  const number = (text: string) => {
    const value = Number(text);
    return Number.isFinite(value) ? value : 0;
  };
  return (
    <div className="space-y-3 rounded-lg border p-3" data-testid="photo-geo-settings">
      <div className="space-y-1">
        <p className="text-sm font-semibold">Photo + GPS attendance</p>
        <p className="text-xs text-muted-foreground">
          Staff capture a live front-camera photo with location burned in for check-in and check-out. Photos are kept for 45 days for audit, then purged automatically.
        </p>
        <p className="text-xs text-muted-foreground">
          Recommended: enable this for staff who mark their own attendance (self-scan on My Attendance). Managers who scan others&apos; barcodes may not need it.
        </p>
      </div>
      <div className="flex items-start justify-between gap-3">
        <div>
          <Label htmlFor="photo-geo-enabled">Enable Photo + GPS mode</Label>
          <p className="text-xs text-muted-foreground">Adds camera check-in and check-out with photo alongside barcode scan and manual marking.</p>
        </div>
        <Switch id="photo-geo-enabled" checked={photoGeo.enabled} disabled={disabled} onCheckedChange={(on) => onPhotoGeoChange({ ...photoGeo, enabled: on })} />
      </div>
      {photoGeo.enabled ? (
        <>
          <fieldset className="space-y-1.5" disabled={disabled}>
            <legend className="text-sm font-medium">Who can use it</legend>
            {(
              [
                ['all', 'All staff with attendance marking access'],
                ['selected', 'Selected staff only (toggle per person in Staff → People)'],
              ] as const
            ).map(([scope, text]) => (
              <label key={scope} className="flex items-center gap-2 text-sm">
                <input type="radio" name="photo-geo-scope" checked={photoGeo.scope === scope} onChange={() => onPhotoGeoChange({ ...photoGeo, scope })} />
                {text}
              </label>
            ))}
          </fieldset>
          <div className="space-y-2 rounded-md border p-3">
            <p className="text-sm font-medium">Geofence (optional)</p>
            <p className="text-xs text-muted-foreground">Stand at the shop door and tap Use current location so the pin is not 0, 0.</p>
            <Button type="button" size="sm" variant="outline" disabled={disabled || reading} onClick={() => void takeCurrentLocation()}>
              {reading ? 'Reading location…' : 'Use current location'}
            </Button>
            {readError ? (
              <p role="alert" className="text-xs text-destructive">
                {readError}
              </p>
            ) : null}
            <div className="grid gap-2 sm:grid-cols-3">
              <div className="space-y-1">
                <Label htmlFor="fence-lat">Latitude</Label>
                <Input id="fence-lat" type="number" step="any" value={geofence.latitude} disabled={disabled} onChange={(e) => onGeofenceChange({ ...geofence, latitude: number(e.target.value) })} />
              </div>
              <div className="space-y-1">
                <Label htmlFor="fence-lng">Longitude</Label>
                <Input id="fence-lng" type="number" step="any" value={geofence.longitude} disabled={disabled} onChange={(e) => onGeofenceChange({ ...geofence, longitude: number(e.target.value) })} />
              </div>
              <div className="space-y-1">
                <Label htmlFor="fence-radius">Radius (meters)</Label>
                <Input
                  id="fence-radius"
                  type="number"
                  min={GEOFENCE_RADIUS_MIN}
                  max={GEOFENCE_RADIUS_MAX}
                  value={geofence.radiusMeters}
                  disabled={disabled}
                  onChange={(e) => onGeofenceChange({ ...geofence, radiusMeters: number(e.target.value) })}
                  onBlur={() => onGeofenceChange({ ...geofence, radiusMeters: clampGeofenceRadius(geofence.radiusMeters) })}
                />
              </div>
            </div>
            <div className="flex items-start justify-between gap-3">
              <div>
                <Label htmlFor="fence-required">Require location inside geofence</Label>
                <p className="text-xs text-muted-foreground">Reject photo check-in or check-out when GPS is outside the radius.</p>
              </div>
              <Switch id="fence-required" checked={geofence.required} disabled={disabled} onCheckedChange={(on) => onGeofenceChange({ ...geofence, required: on })} />
            </div>
          </div>
        </>
      ) : null}
    </div>
  );
}
