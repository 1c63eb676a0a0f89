import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClientError } from '@/foundation/api/ApiClientError';
import { NEEDS_INTERNET_MESSAGE } from '@/foundation/api';
import { ToastProvider } from '@/foundation/ui';
import { AttendancePhotoCaptureDialog, PHOTO_PUNCH_FAILED } from './AttendancePhotoCaptureDialog';
import { setGeolocationSourceForTests, type GeolocationSource } from './clientGeo';
import { CAMERA_OPEN_FAILURE, setCameraSourceForTests } from './frontCamera';
import { TIMESTAMP_DRIFT_USER_HINT } from './photoCapture';

const SERVER_AHEAD_MS = 90_000;
const punches: Record<string, unknown>[] = [];
let answer: (body: Record<string, unknown>) => unknown;

vi.mock('@/foundation/api/apiFetch', () => ({
  apiFetch: async (path: string, init: { method?: string; body?: string } = {}) => {
    if (path === '/api/v1/health') return { timestamp: new Date(Date.now() + SERVER_AHEAD_MS).toISOString() };
    if (path === '/api/v1/staff/attendance/photo-checkin' && init.method === 'POST') {
      const body = JSON.parse(init.body ?? '{}') as Record<string, unknown>;
      punches.push(body);
      return answer(body);
    }
    throw new Error(`unexpected ${init.method ?? 'GET'} ${path}`);
  },
}));

// The shop's door and a member a few metres from it, at ±12 m.
const SHOP = { latitude: 28.6139, longitude: 77.209 };
const here: GeolocationSource = {
  getCurrentPosition: (ok) => ok({ coords: { latitude: SHOP.latitude + 0.0002, longitude: SHOP.longitude, accuracy: 12 } }),
  watchPosition: () => 1,
  clearWatch: () => undefined,
};

/** What the page's canvas was asked: its sizes, the qualities and the lines burned in. */
const drawn = { sizes: [] as string[], qualities: [] as number[], lines: [] as string[] };
let jpegBytes: (quality: number) => number;
let frameState: number = HTMLMediaElement.HAVE_ENOUGH_DATA;
const stopped = vi.fn();

function jpegOf(bytes: number): string {
  return `data:image/jpeg;base64,${'A'.repeat(Math.ceil((bytes * 4) / 3))}`;
}

beforeEach(() => {
  punches.length = 0;
  drawn.sizes.length = 0;
  drawn.qualities.length = 0;
  drawn.lines.length = 0;
  stopped.mockClear();
  jpegBytes = () => 40_000;
  frameState = HTMLMediaElement.HAVE_ENOUGH_DATA;
  answer = () => ({ action: 'CHECKED_IN', staffId: 's-1', staffName: 'Priya Verma', checkInLabel: '9:05 am' });
  setGeolocationSourceForTests(here);
  setCameraSourceForTests(async () => ({ getTracks: () => [{ stop: stopped }] }));
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined);
  Object.defineProperty(HTMLVideoElement.prototype, 'videoWidth', { configurable: true, get: () => 1280 });
  Object.defineProperty(HTMLVideoElement.prototype, 'videoHeight', { configurable: true, get: () => 960 });
  Object.defineProperty(HTMLMediaElement.prototype, 'readyState', { configurable: true, get: () => frameState });
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
    drawn.sizes.push(`${this.width}x${this.height}`);
    return {
      drawImage: vi.fn(),
      fillRect: vi.fn(),
      fillText: (text: string) => drawn.lines.push(text),
    } as unknown as CanvasRenderingContext2D;
  } as unknown as HTMLCanvasElement['getContext']);
  vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockImplementation((_type?: string, quality?: number) => {
    const hundredths = Math.round((quality ?? 0) * 100);
    drawn.qualities.push(hundredths);
    return jpegOf(jpegBytes(hundredths));
  });
});

afterEach(() => {
  setGeolocationSourceForTests(null);
  setCameraSourceForTests(null);
  vi.restoreAllMocks();
});

function mount(props: Partial<Parameters<typeof AttendancePhotoCaptureDialog>[0]> = {}) {
  const onOpenChange = vi.fn();
  const onSuccess = vi.fn();
  render(
    <QueryClientProvider client={new QueryClient()}>
      <ToastProvider>
        <AttendancePhotoCaptureDialog
          open
          onOpenChange={onOpenChange}
          onSuccess={onSuccess}
          geofence={{ ...SHOP, radiusMeters: 200, required: true }}
          overlayBrand={{ shopName: 'Sharma Stores', branchName: 'Main Bazaar', staffName: 'Priya Verma' }}
          timezone="Asia/Kolkata"
          {...props}
        />
      </ToastProvider>
    </QueryClientProvider>,
  );
  return { onOpenChange, onSuccess };
}

async function captureWith(name: string) {
  const button = await screen.findByRole('button', { name });
  await waitFor(() => expect((button as HTMLButtonElement).disabled).toBe(false));
  fireEvent.click(button);
}

describe('the photo punch dialog', () => {
  it('checks in with a 640 × 480 photo stamped by the service clock, its band burned in', async () => {
    const { onOpenChange, onSuccess } = mount();
    expect(screen.getByText('Front camera. Location is taken automatically and burned into the photo.')).toBeTruthy();
    await captureWith('Capture & check in');
    await screen.findByText("Hi Priya Verma, you're marked present.");
    expect(screen.getByText('Checked in')).toBeTruthy();
    expect(onSuccess).toHaveBeenCalledTimes(1);
    expect(onOpenChange).toHaveBeenCalledWith(false);

    expect(drawn.sizes).toEqual(['640x480']);
    expect(drawn.qualities).toEqual([65]);
    const [punch] = punches;
    expect(punch).toMatchObject({ captureMethod: 'camera', confirmCheckout: false, latitude: SHOP.latitude + 0.0002, longitude: SHOP.longitude, accuracyMeters: 12 });
    expect(String(punch?.imageBase64)).toMatch(/^data:image\/jpeg;base64,/);
    const stampedAhead = Date.parse(String(punch?.clientCapturedAt)) - Date.now();
    expect(stampedAhead).toBeGreaterThan(SERVER_AHEAD_MS - 5_000);
    expect(stampedAhead).toBeLessThanOrEqual(SERVER_AHEAD_MS);
    expect(drawn.lines).toEqual(
      expect.arrayContaining(['Sharma Stores', 'Branch: Main Bazaar', 'Priya Verma', 'CHECK-IN', 'Lat 28.61410, Lng 77.20900 · ±12 m', '22 m from shop']),
    );
  });

  it('steps the JPEG down until the photo fits under the limit', async () => {
    jpegBytes = (quality) => (quality > 50 ? 200_000 : 150_000);
    mount();
    await captureWith('Capture & check in');
    await waitFor(() => expect(punches).toHaveLength(1));
    expect(drawn.qualities).toEqual([65, 60, 55, 50]);
    expect(String(punches[0]?.imageBase64)).toBe(jpegOf(150_000));
  });

  it.each([
    ['the fence', new ApiClientError(403, 'OUTSIDE_GEOFENCE', 'You must be within 200 m of the shop to check in (230 m away).'), 'You must be within 200 m of the shop to check in (230 m away).'],
    ['a wrong clock', new ApiClientError(400, 'TIMESTAMP_DRIFT', "The photo's time is more than 5 minutes from the server's."), TIMESTAMP_DRIFT_USER_HINT],
    ['the photo store', new ApiClientError(503, 'STORAGE_UNAVAILABLE', 'Storage is down'), 'Could not save the photo. Check your internet and try again.'],
    ['no network', new TypeError('Failed to fetch'), NEEDS_INTERNET_MESSAGE],
    ['a failure without words', new Error(''), PHOTO_PUNCH_FAILED],
  ])('stays open after a refusal by %s and lets the member try again', async (_name, failure, text) => {
    answer = () => {
      throw failure;
    };
    const { onOpenChange, onSuccess } = mount();
    await captureWith('Capture & check in');
    expect((await screen.findByRole('alert')).textContent).toBe(text);
    expect(onSuccess).not.toHaveBeenCalled();
    expect(onOpenChange).not.toHaveBeenCalled();
    answer = () => ({ action: 'CHECKED_IN', staffId: 's-1', staffName: 'Priya Verma' });
    await captureWith('Capture & check in');
    await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(punches[1]?.eventId).toBe(punches[0]?.eventId);
  });

  it('asks before checking out and sends the same photo again with the check-out confirmed', async () => {
    answer = (body) =>
      body.confirmCheckout
        ? { action: 'CHECKED_OUT', staffId: 's-1', staffName: 'Priya Verma', durationLabel: '8h 5m' }
        : { action: 'NEEDS_CHECKOUT_CONFIRM', staffId: 's-1', staffName: 'Priya Verma', checkInLabel: '9:05 am' };
    mount({ openSession: { checkInLabel: '9:05 am' } });
    expect(screen.getByRole('heading', { name: 'Check out with photo' })).toBeTruthy();
    await captureWith('Capture & check out');
    await screen.findByText('You checked in at 9:05 am. Use this photo to check out?');
    expect(drawn.lines).toContain('CHECK-OUT');
    await captureWith('Check out with photo');
    await screen.findByText('Worked 8h 5m.');
    expect(punches).toHaveLength(2);
    expect(punches[1]).toEqual({ ...punches[0], confirmCheckout: true });
    expect(drawn.qualities).toHaveLength(1);
  });

  it('waits for the first frame before it lets the member capture', async () => {
    frameState = HTMLMediaElement.HAVE_NOTHING;
    mount();
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect((screen.getByRole('button', { name: 'Starting camera…' }) as HTMLButtonElement).disabled).toBe(true);
    frameState = HTMLMediaElement.HAVE_ENOUGH_DATA;
    await captureWith('Capture & check in');
    await waitFor(() => expect(punches).toHaveLength(1));
  });

  it('says so when the camera does not open', async () => {
    setCameraSourceForTests(async () => {
      throw new Error('NotAllowedError');
    });
    mount();
    expect((await screen.findByRole('alert')).textContent).toBe(CAMERA_OPEN_FAILURE);
    expect((screen.getByRole('button', { name: 'Starting camera…' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('stops the camera when the dialog closes', async () => {
    const view = (open: boolean) => (
      <QueryClientProvider client={new QueryClient()}>
        <ToastProvider>
          <AttendancePhotoCaptureDialog open={open} onOpenChange={vi.fn()} geofence={null} overlayBrand={{ shopName: 'S', branchName: null, staffName: 'P' }} timezone="Asia/Kolkata" />
        </ToastProvider>
      </QueryClientProvider>
    );
    const { rerender } = render(view(true));
    await screen.findByRole('button', { name: 'Capture & check in' });
    expect(stopped).not.toHaveBeenCalled();
    rerender(view(false));
    await waitFor(() => expect(stopped).toHaveBeenCalledTimes(1));
  });
});
