/**
 * Reading the position through a small source (the browser's geolocation, or in test builds a
 * scripted one): one reading with a low-accuracy retry, and a session that keeps the best warm
 * reading while the dialog is open.
 */
import { geolocationErrorText, isPlausibleGpsReading, LOCATION_TEXTS, NULL_ISLAND_GPS_MESSAGE, WARM_READING_MAX_AGE_MS, type GeoReading, type WarmReading } from './attendanceGeo';

export interface PositionLike {
  coords: { latitude: number; longitude: number; accuracy?: number | null };
}

export interface PositionErrorLike {
  code: number;
  message?: string;
}

/** The part of `navigator.geolocation` the page uses. */
export interface GeolocationSource {
  getCurrentPosition(ok: (p: PositionLike) => void, fail: (e: PositionErrorLike) => void, options: PositionOptions): void;
  watchPosition(ok: (p: PositionLike) => void, fail: (e: PositionErrorLike) => void, options: PositionOptions): number;
  clearWatch(id: number): void;
}

const PERMISSION_DENIED = 1;

let override: GeolocationSource | null = null;

/** Test builds put a scripted position behind the page; nothing else does. */
export function setGeolocationSourceForTests(source: GeolocationSource | null): void {
  override = source;
}

export function currentGeolocationSource(): GeolocationSource | null {
  if (override) return override;
  if (typeof navigator === 'undefined' || !navigator.geolocation) return null;
  return navigator.geolocation as unknown as GeolocationSource;
}

function readingOf(position: PositionLike): GeoReading {
  const accuracy = position.coords.accuracy;
  return {
    latitude: position.coords.latitude,
    longitude: position.coords.longitude,
    accuracyMeters: typeof accuracy === 'number' && Number.isFinite(accuracy) ? accuracy : null,
  };
}

export class GeoReadError extends Error {
  constructor(
    message: string,
    readonly denied: boolean,
  ) {
    super(message);
    this.name = 'GeoReadError';
  }
}

function ask(source: GeolocationSource, options: PositionOptions): Promise<GeoReading> {
  return new Promise((resolve, reject) => {
    source.getCurrentPosition(
      (position) => {
        const reading = readingOf(position);
        if (isPlausibleGpsReading(reading.latitude, reading.longitude)) resolve(reading);
        else reject(new GeoReadError(NULL_ISLAND_GPS_MESSAGE, false));
      },
      (error) => reject(new GeoReadError(geolocationErrorText(error), error.code === PERMISSION_DENIED)),
      options,
    );
  });
}

/** One reading: a fresh enough warm one as it is, else high accuracy, then once more at low accuracy. */
export async function readClientGeo({
  warm,
  warmMaxAgeMs = WARM_READING_MAX_AGE_MS,
  source = currentGeolocationSource(),
  now = Date.now,
}: { warm?: WarmReading | null; warmMaxAgeMs?: number; source?: GeolocationSource | null; now?: () => number } = {}): Promise<GeoReading> {
  if (warm && now() - warm.capturedAtMs <= warmMaxAgeMs && isPlausibleGpsReading(warm.reading.latitude, warm.reading.longitude)) return warm.reading;
  if (!source) throw new GeoReadError(LOCATION_TEXTS.unavailable, false);
  try {
    return await ask(source, { enableHighAccuracy: true, timeout: 28_000, maximumAge: 15_000 });
  } catch (first) {
    // A denial is final; anything else gets one low-accuracy try, and the first failure stands.
    if (first instanceof GeoReadError && first.denied) throw first;
    try {
      return await ask(source, { enableHighAccuracy: false, timeout: 40_000, maximumAge: 120_000 });
    } catch {
      throw first;
    }
  }
}

export interface GeoSessionUpdate {
  warm: WarmReading | null;
  denied: boolean;
  message: string | null;
}

const lessAccurate = (next: GeoReading, kept: GeoReading) =>
  kept.accuracyMeters !== null && (next.accuracyMeters === null || next.accuracyMeters > kept.accuracyMeters);

/** Watches the position until stopped; each callback carries the best warm reading so far. */
export function startClientGeoSession(
  callback: (update: GeoSessionUpdate) => void,
  { source = currentGeolocationSource(), now = Date.now }: { source?: GeolocationSource | null; now?: () => number } = {},
): () => void {
  if (!source) {
    callback({ warm: null, denied: false, message: LOCATION_TEXTS.unavailable });
    return () => undefined;
  }
  let stopped = false;
  let warm: WarmReading | null = null;
  const onPosition = (position: PositionLike) => {
    if (stopped) return;
    const reading = readingOf(position);
    if (!isPlausibleGpsReading(reading.latitude, reading.longitude)) {
      if (!warm) callback({ warm: null, denied: false, message: NULL_ISLAND_GPS_MESSAGE });
      return;
    }
    warm = warm && lessAccurate(reading, warm.reading) ? { reading: warm.reading, capturedAtMs: now() } : { reading, capturedAtMs: now() };
    callback({ warm, denied: false, message: null });
  };
  const onError = (error: PositionErrorLike) => {
    if (stopped) return;
    if (error.code === PERMISSION_DENIED) callback({ warm, denied: true, message: geolocationErrorText(error) });
    else if (!warm) callback({ warm: null, denied: false, message: geolocationErrorText(error) });
  };
  source.getCurrentPosition(onPosition, onError, { enableHighAccuracy: false, timeout: 5_000, maximumAge: 120_000 });
  const id = source.watchPosition(onPosition, onError, { enableHighAccuracy: true, timeout: 60_000, maximumAge: 5_000 });
  return () => {
    stopped = true;
    source.clearWatch(id);
  };
}
