import { describe, expect, it, vi } from 'vitest';
import { checkGeofence, deriveAttendanceGeoUi, distanceMeters, isPlausibleGpsReading, LOCATION_TEXTS, NULL_ISLAND_GPS_MESSAGE, type Geofence } from './attendanceGeo';
import { readClientGeo, startClientGeoSession, type GeolocationSource, type PositionErrorLike, type PositionLike } from './clientGeo';
import { readAttendanceGeofenceForm, readAttendancePhotoGeoForm } from './AttendancePhotoGeoSettingsCard';
import { captureTimeWithOffset, dataUrlDecodedBytes, encodeWithinLimit, fetchServerClockOffsetMs, photoOverlayLines, scaleCaptureSize } from './photoCapture';

const SHOP = { latitude: 26.9124, longitude: 75.7873 };
// A point `metres` north of the shop.
const north = (metres: number) => ({ latitude: SHOP.latitude + (metres / 12_742_000) * (360 / Math.PI), longitude: SHOP.longitude });
const fence = (radiusMeters = 200, required = true): Geofence => ({ ...SHOP, radiusMeters, required });
const warmAt = (metres: number, accuracyMeters: number | null) => ({ reading: { ...north(metres), accuracyMeters }, capturedAtMs: 0 });

describe('position and fence', () => {
  it('refuses null island and unreadable numbers', () => {
    expect(isPlausibleGpsReading(0.004, 0.009)).toBe(false);
    expect(isPlausibleGpsReading(Number.NaN, 75)).toBe(false);
    expect(isPlausibleGpsReading(26.9, 75.7)).toBe(true);
    expect(Math.round(distanceMeters(SHOP, north(230)))).toBe(230);
  });

  it.each([
    ['no fence', null, 500, { verified: null, distanceMeters: null, error: null }],
    ['a fence at 0, 0, required', { latitude: 0, longitude: 0, radiusMeters: 200, required: true }, 5, { verified: false, distanceMeters: null, error: 'Shop location is not set. Ask your manager to save the shop pin in attendance settings.' }],
    ['a fence at 0, 0, optional', { latitude: 0, longitude: 0, radiusMeters: 200, required: false }, 5, { verified: null, distanceMeters: null, error: null }],
    ['200 m at a 200 m fence', fence(), 200, { verified: true, distanceMeters: 200, error: null }],
    ['200.4 m rounds to 200 and is inside', fence(), 200.4, { verified: true, distanceMeters: 200, error: null }],
    ['201 m at a 200 m fence', fence(), 201, { verified: false, distanceMeters: 201, error: 'You must be within 200 m of the shop to check in (201 m away).' }],
    ['outside an optional fence', fence(200, false), 300, { verified: false, distanceMeters: 300, error: null }],
  ])('%s', (_, f, metres, verdict) => {
    expect(checkGeofence({ ...north(metres), accuracyMeters: 10 }, f as Geofence | null)).toEqual(verdict);
  });

  it.each([
    ['denied', { warm: null, denied: true, message: null, geofence: fence(), elapsedMs: 0 }, 'denied', LOCATION_TEXTS.denied, false],
    ['no reading', { warm: null, denied: false, message: null, geofence: fence(), elapsedMs: 0 }, 'acquiring', 'Getting location…', false],
    ['230 m at ±50 m, early', { warm: warmAt(230, 50), denied: false, message: null, geofence: fence(), elapsedMs: 0 }, 'acquiring', 'Confirming location… ±50 m', false],
    ['230 m at ±50 m, settled', { warm: warmAt(230, 50), denied: false, message: null, geofence: fence(), elapsedMs: 12_000 }, 'outside', 'You must be within 200 m of the shop to check in (230 m away).', false],
    ['230 m without accuracy, early', { warm: warmAt(230, null), denied: false, message: null, geofence: fence(), elapsedMs: 0 }, 'acquiring', 'Confirming location…', false],
    ['150 m at ±120 m', { warm: warmAt(150, 120), denied: false, message: null, geofence: fence(), elapsedMs: 0 }, 'ready', 'Ready · ±120 m (approximate) · 150 m from shop', true],
    ['no accuracy, no fence', { warm: warmAt(150, null), denied: false, message: null, geofence: null, elapsedMs: 0 }, 'ready', 'Ready · GPS ready', true],
    ['a pin at 0, 0', { warm: warmAt(150, 20), denied: false, message: null, geofence: { latitude: 0, longitude: 0, radiusMeters: 200, required: true }, elapsedMs: 12_000 }, 'blocked', 'Shop location is not set. Ask your manager to save the shop pin in attendance settings.', false],
  ])('the banner: %s', (_, input, kind, label, canPunch) => {
    const ui = deriveAttendanceGeoUi(input);
    expect(ui.kind).toBe(kind);
    expect(ui.label).toBe(label);
    expect(ui.canPunch).toBe(canPunch);
  });
});

type Call = { ok: (p: PositionLike) => void; fail: (e: PositionErrorLike) => void; options: PositionOptions };

function fakeSource() {
  const asks: Call[] = [];
  const watches: Call[] = [];
  const cleared: number[] = [];
  const source: GeolocationSource = {
    getCurrentPosition: (ok, fail, options) => void asks.push({ ok, fail, options }),
    watchPosition: (ok, fail, options) => watches.push({ ok, fail, options }),
    clearWatch: (id) => void cleared.push(id),
  };
  return { source, asks, watches, cleared };
}

const at = (metres: number, accuracy: number | null): PositionLike => ({ coords: { ...north(metres), accuracy } });

describe('reading the position', () => {
  it('uses a fresh warm reading and asks again for a stale one', async () => {
    const { source, asks } = fakeSource();
    const warm = { reading: { ...north(10), accuracyMeters: 5 }, capturedAtMs: 1_000 };
    await expect(readClientGeo({ warm, source, now: () => 40_000 })).resolves.toEqual(warm.reading);
    expect(asks).toHaveLength(0);
    const pending = readClientGeo({ warm, source, now: () => 50_000 });
    expect(asks[0]?.options).toEqual({ enableHighAccuracy: true, timeout: 28_000, maximumAge: 15_000 });
    asks[0]?.ok(at(20, 8));
    await expect(pending).resolves.toMatchObject({ accuracyMeters: 8 });
  });

  it('retries once at low accuracy and keeps the first failure; a denial is final', async () => {
    const first = fakeSource();
    const pending = readClientGeo({ source: first.source });
    first.asks[0]?.fail({ code: 3 });
    await vi.waitFor(() => expect(first.asks).toHaveLength(2));
    expect(first.asks[1]?.options).toEqual({ enableHighAccuracy: false, timeout: 40_000, maximumAge: 120_000 });
    first.asks[1]?.fail({ code: 2 });
    await expect(pending).rejects.toThrow(LOCATION_TEXTS.timeout);

    const denied = fakeSource();
    const refused = readClientGeo({ source: denied.source });
    denied.asks[0]?.fail({ code: 1 });
    await expect(refused).rejects.toThrow(LOCATION_TEXTS.denied);
    expect(denied.asks).toHaveLength(1);

    const island = fakeSource();
    const wrong = readClientGeo({ source: island.source });
    island.asks[0]?.ok({ coords: { latitude: 0.004, longitude: 0.009, accuracy: 5 } });
    await vi.waitFor(() => expect(island.asks).toHaveLength(2));
    island.asks[1]?.ok(at(5, 30));
    await expect(wrong).resolves.toMatchObject({ accuracyMeters: 30 });
    await expect(readClientGeo({ source: null })).rejects.toThrow(LOCATION_TEXTS.unavailable);
  });

  it('keeps the more accurate reading in a session and goes quiet once stopped', () => {
    vi.useFakeTimers();
    try {
      const { source, asks, watches, cleared } = fakeSource();
      const seen: { accuracy: number | null | undefined; at: number | undefined; denied: boolean; message: string | null }[] = [];
      const stop = startClientGeoSession((u) => seen.push({ accuracy: u.warm?.reading.accuracyMeters, at: u.warm?.capturedAtMs, denied: u.denied, message: u.message }), { source, now: () => Date.now() });
      expect(asks[0]?.options).toEqual({ enableHighAccuracy: false, timeout: 5_000, maximumAge: 120_000 });
      expect(watches[0]?.options).toEqual({ enableHighAccuracy: true, timeout: 60_000, maximumAge: 5_000 });
      watches[0]?.fail({ code: 3 }); // no reading yet: reported
      watches[0]?.ok(at(10, 15));
      vi.advanceTimersByTime(1_000);
      watches[0]?.ok(at(10, 60)); // less accurate: only the time moves
      watches[0]?.ok(at(10, null)); // no accuracy counts as less accurate
      watches[0]?.fail({ code: 3 }); // with a warm reading: not reported
      watches[0]?.fail({ code: 1 });
      stop();
      watches[0]?.ok(at(10, 5));
      expect(seen.map((s) => s.accuracy)).toEqual([undefined, 15, 15, 15, 15]);
      expect(seen[0]?.message).toBe(LOCATION_TEXTS.timeout);
      expect((seen[2]?.at ?? 0) - (seen[1]?.at ?? 0)).toBe(1_000);
      expect(seen[4]?.denied).toBe(true);
      expect(cleared).toHaveLength(1);
      expect(NULL_ISLAND_GPS_MESSAGE).toMatch(/GPS fix/);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('the photo and its clock', () => {
  it.each([
    [2000, 1500, 640, 480],
    [720, 1280, 270, 480],
    [640, 480, 640, 480],
    [320, 200, 320, 200],
    // Rounded once at the end: 480.48 wide, where rounding the first step too would give 481.
    [1000, 999, 480, 480],
  ])('%i × %i becomes %i × %i', (w, h, ew, eh) => {
    expect(scaleCaptureSize(w, h)).toEqual({ width: ew, height: eh });
  });

  it('steps the JPEG quality down until the photo fits, or stops at 0.35', async () => {
    const sized = (bytes: number) => `data:image/jpeg;base64,${'A'.repeat(Math.ceil((bytes * 4) / 3))}`;
    expect(dataUrlDecodedBytes(sized(153_600))).toBe(153_600);
    const tried: number[] = [];
    const fits = await encodeWithinLimit((q) => {
      tried.push(q);
      return sized(q > 50 ? 200_000 : 150_000);
    });
    expect(tried).toEqual([65, 60, 55, 50]);
    expect(fits.quality).toBe(50);
    tried.length = 0;
    const never = await encodeWithinLimit((q) => {
      tried.push(q);
      return sized(200_000);
    });
    expect(tried).toEqual([65, 60, 55, 50, 45, 40, 35]);
    expect(never.quality).toBe(35);
  });

  it('stamps the photo by the service clock', async () => {
    let t = 1_000_000;
    const now = () => t;
    const offset = await fetchServerClockOffsetMs({
      now,
      fetchHealth: async () => {
        t += 200;
        return { timestamp: new Date(1_000_100 + 90_000).toISOString() };
      },
    });
    expect(offset).toBe(90_000);
    expect(captureTimeWithOffset(offset, () => 5_000).getTime()).toBe(95_000);
    expect(await fetchServerClockOffsetMs({ fetchHealth: () => Promise.reject(new Error('offline')) })).toBe(0);
    expect(await fetchServerClockOffsetMs({ fetchHealth: async () => ({ timestamp: 'soon' }) })).toBe(0);
  });
});

describe('the burned-in lines and the settings form', () => {
  it('cuts each line to 40 characters and the map link to 48', () => {
    const lines = photoOverlayLines({
      shopName: 'Sharma General Stores and Provision Merchants',
      branchName: 'Main Bazaar',
      staffName: 'Priya Verma',
      mode: 'out',
      capturedAt: new Date('2026-03-10T04:05:00Z'),
      timezone: 'Asia/Kolkata',
      latitude: 26.912434,
      longitude: 75.787271,
      accuracyMeters: 19.6,
      distanceMeters: null,
    });
    expect(lines[0]).toBe('Sharma General Stores and Provision Mer…');
    expect(lines[0]).toHaveLength(40);
    expect(lines.slice(1, 4)).toEqual(['Branch: Main Bazaar', 'Priya Verma', 'CHECK-OUT']);
    expect(lines[4]).toMatch(/^10 Mar 2026, 9:35\s?am$/i);
    expect(lines[5]).toBe('Lat 26.91243, Lng 75.78727 · ±20 m');
    expect(lines[6]).toBe('https://osm.org/?mlat=26.91243&mlon=75.78727');
    expect(lines).toHaveLength(7);
  });

  it.each([
    [{}, { enabled: false, scope: 'all' }, { latitude: 0, longitude: 0, radiusMeters: 200, required: false }],
    [
      { attendancePhotoGeo: { enabled: true, scope: 'selected' }, attendanceGeofence: { latitude: 26.9, longitude: 75.7, radiusMeters: 3, required: true } },
      { enabled: true, scope: 'selected' },
      { latitude: 26.9, longitude: 75.7, radiusMeters: 10, required: true },
    ],
    [
      { attendancePhotoGeo: { enabled: 'yes', scope: 'some' }, attendanceGeofence: { latitude: '26.9', radiusMeters: 9_000, required: 'true' } },
      { enabled: false, scope: 'all' },
      { latitude: 0, longitude: 0, radiusMeters: 5_000, required: false },
    ],
  ])('reads the photo mode and fence for the form (%#)', (settings, mode, fenceForm) => {
    expect(readAttendancePhotoGeoForm(settings)).toEqual(mode);
    expect(readAttendanceGeofenceForm(settings)).toEqual(fenceForm);
  });
});
