/**
 * Where a member stands when punching with a photo: reading the position, the shop's fence and
 * the state the location banner shows. Distances and accuracies are decided and shown on whole
 * metres, so the figure in a refusal is the figure the decision used.
 */

export const NULL_ISLAND_GPS_MESSAGE = 'Location looks wrong. Wait for a GPS fix, then try again.';
export const GPS_ACCURACY_LIMIT_METERS = 80;
export const GPS_FALLBACK_READY_MS = 12_000;
export const WARM_READING_MAX_AGE_MS = 45_000;
export const EARTH_DIAMETER_METERS = 12_742_000;
export const DEFAULT_GEOFENCE_RADIUS_METERS = 200;

export const LOCATION_TEXTS = {
  denied: 'Location permission denied. Allow location to check in.',
  timeout: 'Location timed out. Step outside or near a window, then try again.',
  other: 'Could not read your location. Turn on Location in phone settings and try again.',
  unavailable: 'Location is not available on this device.',
} as const;

export interface GeoReading {
  latitude: number;
  longitude: number;
  accuracyMeters: number | null;
}

export interface WarmReading {
  reading: GeoReading;
  capturedAtMs: number;
}

export interface Geofence {
  latitude: number;
  longitude: number;
  radiusMeters: number;
  required: boolean;
}

export function isNullIslandCoordinate(lat: number, lng: number): boolean {
  return Math.abs(lat) < 0.01 && Math.abs(lng) < 0.01;
}

export function isPlausibleGpsReading(lat: unknown, lng: unknown): boolean {
  return typeof lat === 'number' && typeof lng === 'number' && Number.isFinite(lat) && Number.isFinite(lng) && !isNullIslandCoordinate(lat, lng);
}

const rad = (deg: number) => (deg * Math.PI) / 180;

/** Metres between two points by the haversine formula. */
export function distanceMeters(a: { latitude: number; longitude: number }, b: { latitude: number; longitude: number }): number {
  const dLat = rad(b.latitude - a.latitude);
  const dLng = rad(b.longitude - a.longitude);
  const h = Math.sin(dLat / 2) ** 2 + Math.cos(rad(a.latitude)) * Math.cos(rad(b.latitude)) * Math.sin(dLng / 2) ** 2;
  return EARTH_DIAMETER_METERS * Math.asin(Math.min(1, Math.sqrt(h)));
}

/** The organisation's fence as stored; absent unless both coordinates are finite numbers. */
export function readGeofence(value: unknown): Geofence | null {
  if (typeof value !== 'object' || value === null) return null;
  const v = value as Record<string, unknown>;
  if (typeof v.latitude !== 'number' || !Number.isFinite(v.latitude) || typeof v.longitude !== 'number' || !Number.isFinite(v.longitude)) return null;
  const radius = typeof v.radiusMeters === 'number' && Number.isFinite(v.radiusMeters) && v.radiusMeters > 0 ? v.radiusMeters : DEFAULT_GEOFENCE_RADIUS_METERS;
  return { latitude: v.latitude, longitude: v.longitude, radiusMeters: radius, required: v.required === true };
}

export interface GeofenceVerdict {
  /** null: no fence applies. */
  verified: boolean | null;
  distanceMeters: number | null;
  error: string | null;
}

/** The fence's word on a plausible reading. */
export function checkGeofence(reading: GeoReading, fence: Geofence | null): GeofenceVerdict {
  if (!fence) return { verified: null, distanceMeters: null, error: null };
  if (isNullIslandCoordinate(fence.latitude, fence.longitude)) {
    return fence.required
      ? { verified: false, distanceMeters: null, error: 'Shop location is not set. Ask your manager to save the shop pin in attendance settings.' }
      : { verified: null, distanceMeters: null, error: null };
  }
  const distance = Math.round(distanceMeters(reading, fence));
  const radius = Math.round(fence.radiusMeters);
  if (distance <= radius) return { verified: true, distanceMeters: distance, error: null };
  if (!fence.required) return { verified: false, distanceMeters: distance, error: null };
  return {
    verified: false,
    distanceMeters: distance,
    error: `You must be within ${radius} m of the shop to check in (${distance} m away).`,
  };
}

export type GeoUiKind = 'ready' | 'acquiring' | 'outside' | 'blocked' | 'denied';

export interface AttendanceGeoUi {
  kind: GeoUiKind;
  label: string;
  canPunch: boolean;
  distanceMeters: number | null;
  accuracyMeters: number | null;
}

export interface GeoUiInput {
  warm: WarmReading | null;
  denied: boolean;
  message: string | null;
  geofence: Geofence | null;
  elapsedMs: number;
}

/** The banner's state from the warm reading, the denial, the last message, the fence and the time. */
export function deriveAttendanceGeoUi({ warm, denied, message, geofence, elapsedMs }: GeoUiInput): AttendanceGeoUi {
  if (denied) return { kind: 'denied', label: message || LOCATION_TEXTS.denied, canPunch: false, distanceMeters: null, accuracyMeters: null };
  const reading = warm?.reading;
  if (!reading || !isPlausibleGpsReading(reading.latitude, reading.longitude)) {
    return { kind: 'acquiring', label: message || 'Getting location…', canPunch: false, distanceMeters: null, accuracyMeters: null };
  }
  const accuracy = typeof reading.accuracyMeters === 'number' && Number.isFinite(reading.accuracyMeters) ? Math.round(reading.accuracyMeters) : null;
  const verdict = checkGeofence(reading, geofence);
  if (verdict.error) {
    const slack = accuracy ?? GPS_ACCURACY_LIMIT_METERS;
    const outsideBy = verdict.distanceMeters !== null && geofence ? verdict.distanceMeters - Math.round(geofence.radiusMeters) : null;
    if (outsideBy !== null && outsideBy <= slack && elapsedMs < GPS_FALLBACK_READY_MS) {
      return {
        kind: 'acquiring',
        label: accuracy !== null ? `Confirming location… ±${accuracy} m` : 'Confirming location…',
        canPunch: false,
        distanceMeters: verdict.distanceMeters,
        accuracyMeters: accuracy,
      };
    }
    return { kind: verdict.distanceMeters !== null ? 'outside' : 'blocked', label: verdict.error, canPunch: false, distanceMeters: verdict.distanceMeters, accuracyMeters: accuracy };
  }
  const precision = accuracy !== null ? `±${accuracy} m` : 'GPS ready';
  const approximate = accuracy !== null && accuracy > GPS_ACCURACY_LIMIT_METERS ? ' (approximate)' : '';
  const distance = verdict.distanceMeters !== null ? ` · ${verdict.distanceMeters} m from shop` : '';
  return { kind: 'ready', label: `Ready · ${precision}${approximate}${distance}`, canPunch: true, distanceMeters: verdict.distanceMeters, accuracyMeters: accuracy };
}

/** A browser geolocation failure as the member reads it. */
export function geolocationErrorText(error: { code?: number } | null | undefined): string {
  if (error?.code === 1) return LOCATION_TEXTS.denied;
  if (error?.code === 3) return LOCATION_TEXTS.timeout;
  return LOCATION_TEXTS.other;
}
