/** The photo punch's picture and clock: its size, its JPEG quality under the size limit, its time. */
import { apiFetch } from '@/foundation/api';

export const CAPTURE_MAX_WIDTH = 640;
export const CAPTURE_MAX_HEIGHT = 480;
export const PHOTO_MAX_BYTES = 153_600;
/** JPEG qualities in hundredths, tried in turn: 0.65 down to 0.35 by 0.05. */
export const JPEG_QUALITY_STEPS: readonly number[] = [65, 60, 55, 50, 45, 40, 35];
export const PHOTO_CALL_TIMEOUT_MS = 120_000;
export const CLOCK_CALL_TIMEOUT_MS = 8_000;
export const TIMESTAMP_DRIFT_USER_HINT = 'Your device clock may be wrong. Turn on automatic date and time, then try again.';

/** A frame scaled down to at most 640 wide, then at most 480 high, keeping its shape; rounded once. */
export function scaleCaptureSize(width: number, height: number): { width: number; height: number } {
  if (!(width > 0) || !(height > 0)) return { width: 0, height: 0 };
  let w = width;
  let h = height;
  if (w > CAPTURE_MAX_WIDTH) {
    h = (h * CAPTURE_MAX_WIDTH) / w;
    w = CAPTURE_MAX_WIDTH;
  }
  if (h > CAPTURE_MAX_HEIGHT) {
    w = (w * CAPTURE_MAX_HEIGHT) / h;
    h = CAPTURE_MAX_HEIGHT;
  }
  return { width: Math.round(w), height: Math.round(h) };
}

/** Bytes a Base64 data URL decodes to: ceil(3 × Base64 length ÷ 4). */
export function dataUrlDecodedBytes(dataUrl: string): number {
  const comma = dataUrl.indexOf(',');
  const base64 = comma >= 0 ? dataUrl.slice(comma + 1) : dataUrl;
  return Math.ceil((3 * base64.length) / 4);
}

/**
 * The JPEG at the first quality whose photo fits the limit, from 0.65 down; 0.35 as the last
 * resort. `encode` gets the quality in hundredths.
 */
export async function encodeWithinLimit(encode: (qualityHundredths: number) => string | Promise<string>): Promise<{ dataUrl: string; quality: number }> {
  let last = { dataUrl: '', quality: JPEG_QUALITY_STEPS[0] ?? 65 };
  for (const quality of JPEG_QUALITY_STEPS) {
    const dataUrl = await encode(quality);
    last = { dataUrl, quality };
    if (dataUrlDecodedBytes(dataUrl) <= PHOTO_MAX_BYTES) break;
  }
  return last;
}

/** How far the service clock runs ahead of this device's, from the midpoint of one health call; 0 when unreadable. */
export async function fetchServerClockOffsetMs({
  fetchHealth = () => apiFetch<{ timestamp?: unknown }>('/api/v1/health', { timeoutMs: CLOCK_CALL_TIMEOUT_MS }),
  now = Date.now,
}: { fetchHealth?: () => Promise<{ timestamp?: unknown }>; now?: () => number } = {}): Promise<number> {
  try {
    const before = now();
    const answer = await fetchHealth();
    const after = now();
    const server = typeof answer?.timestamp === 'string' ? Date.parse(answer.timestamp) : NaN;
    if (!Number.isFinite(server)) return 0;
    return Math.round(server - (before + after) / 2);
  } catch {
    return 0;
  }
}

export function captureTimeWithOffset(offsetMs: number, now: () => number = Date.now): Date {
  return new Date(now() + (Number.isFinite(offsetMs) ? offsetMs : 0));
}

/** The address the burned-in map line points at; a fixed setting of this program. */
export const PHOTO_MAP_SITE = 'https://osm.org/';

export function photoMapLink(latitude: number, longitude: number, site: string = PHOTO_MAP_SITE): string {
  return `${site}?mlat=${latitude.toFixed(5)}&mlon=${longitude.toFixed(5)}`;
}

function cut(text: string, max: number): string {
  return text.length <= max ? text : `${text.slice(0, max - 1)}…`;
}

export interface PhotoOverlayInput {
  shopName: string;
  branchName: string | null;
  staffName: string;
  mode: 'in' | 'out';
  capturedAt: Date;
  timezone: string;
  latitude: number;
  longitude: number;
  accuracyMeters: number | null;
  distanceMeters: number | null;
}

/** The lines burned into the foot of the photo, each cut to 40 characters (the map link to 48). */
export function photoOverlayLines(input: PhotoOverlayInput): string[] {
  const when = new Intl.DateTimeFormat('en-IN', { dateStyle: 'medium', timeStyle: 'short', timeZone: input.timezone }).format(input.capturedAt);
  const accuracy = input.accuracyMeters !== null && Number.isFinite(input.accuracyMeters) ? ` · ±${Math.round(input.accuracyMeters)} m` : '';
  const lines = [
    cut(input.shopName, 40),
    cut(`Branch: ${input.branchName ?? ''}`, 40),
    cut(input.staffName, 40),
    input.mode === 'out' ? 'CHECK-OUT' : 'CHECK-IN',
    cut(when, 40),
    cut(`Lat ${input.latitude.toFixed(5)}, Lng ${input.longitude.toFixed(5)}${accuracy}`, 40),
    cut(photoMapLink(input.latitude, input.longitude), 48),
  ];
  if (input.distanceMeters !== null) lines.push(cut(`${Math.round(input.distanceMeters)} m from shop`, 40));
  return lines;
}

export const BAND_LINE_HEIGHT = 13;
export const BAND_PADDING = 12;

/** The dark band at the photo's foot with its lines in white; the canvas already holds the frame. */
export function burnPhotoBand(context: CanvasRenderingContext2D, width: number, height: number, lines: readonly string[]): void {
  const band = BAND_LINE_HEIGHT * lines.length + BAND_PADDING;
  const top = height - band;
  context.fillStyle = 'rgba(0, 0, 0, 0.62)';
  context.fillRect(0, top, width, band);
  context.fillStyle = '#ffffff';
  context.font = '11px sans-serif';
  context.textBaseline = 'alphabetic';
  lines.forEach((line, index) => {
    context.fillText(line, 6, top + 6 + BAND_LINE_HEIGHT * (index + 1) - 3, width - 12);
  });
}
