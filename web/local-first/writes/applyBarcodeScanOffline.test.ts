// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '@/foundation/session';
import type { AttendanceScanInput } from '../api/localWriters';
import {
  ALREADY_CHECKED_OUT_TEXT,
  applyBarcodeScanOffline,
  INVALID_BARCODE_TEXT,
  NOT_LINKED_TEXT,
  SELF_SCAN_ONLY_TEXT,
  STAFF_INACTIVE_TEXT,
  STAFF_NOT_RECOGNIZED_TEXT,
} from './applyBarcodeScanOffline';
import { createTestDevice, releaseTestDevice, ORG, type TestDevice } from './writes.testkit';

let device: TestDevice;

// Half past midnight in India: the UTC day is still the 14th.
const HALF_PAST_MIDNIGHT_IST = '2026-12-14T19:00:00.000Z';

const scan = (barcode: string, fields: Partial<AttendanceScanInput> = {}) =>
  applyBarcodeScanOffline({ orgId: ORG, userId: 'u-1', barcode, confirmCheckout: false, deviceId: 'pc-1', ...fields });

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(HALF_PAST_MIDNIGHT_IST));
  useAuthStore.setState({ timezone: 'Asia/Kolkata' });
  device = createTestDevice();
  await device.seed('staff', [
    { id: 'st-1', name: 'Meena', attendanceBarcode: 'SA-0001', status: 'ACTIVE' },
    { id: 'st-2', name: 'Ravi', attendanceBarcode: 'sa-0002', status: 'LEFT' },
    { id: 'st-3', name: 'Kiran', attendanceBarcode: 'SA-0003' },
  ]);
});

afterEach(() => {
  useAuthStore.setState({ role: null, linkedStaffId: null });
  releaseTestDevice();
  vi.useRealTimers();
});

describe('the day of one member', () => {
  it('checks in, asks to confirm, checks out, then refuses, all on the shop day', async () => {
    const first = await scan(' sa- 0001 ', { eventId: 'ev-1' });
    expect(first).toEqual({ action: 'CHECKED_IN', staffId: 'st-1', staffName: 'Meena', attendanceId: expect.any(String), checkInAt: HALF_PAST_MIDNIGHT_IST, eventId: 'ev-1' });
    expect(await device.data('attendance', String(first.attendanceId))).toEqual({
      id: first.attendanceId,
      staffId: 'st-1',
      date: '2026-12-15',
      status: 'PRESENT',
      checkInAt: HALF_PAST_MIDNIGHT_IST,
      checkOutAt: null,
      _pendingSync: true,
    });

    vi.setSystemTime(new Date('2026-12-15T01:15:00.000Z'));
    expect(await scan('SA-0001')).toEqual({ action: 'NEEDS_CHECKOUT_CONFIRM', staffId: 'st-1', staffName: 'Meena', checkInAt: HALF_PAST_MIDNIGHT_IST, checkInLabel: '12:30 am' });
    expect(await device.outbox()).toHaveLength(1);

    const third = await scan('SA-0001', { confirmCheckout: true, eventId: 'ev-3' });
    expect(third).toEqual({
      action: 'CHECKED_OUT',
      staffId: 'st-1',
      staffName: 'Meena',
      attendanceId: first.attendanceId,
      checkInAt: HALF_PAST_MIDNIGHT_IST,
      checkOutAt: '2026-12-15T01:15:00.000Z',
      durationLabel: '6h 15m',
      eventId: 'ev-3',
    });

    await expect(scan('SA-0001', { confirmCheckout: true })).rejects.toThrow(ALREADY_CHECKED_OUT_TEXT);
    const rows = await device.outbox();
    expect(rows.map((row) => [row.id, row.kind])).toEqual([
      ['ev-1', 'attendance.check_in'],
      ['ev-3', 'attendance.check_out'],
    ]);
    expect(rows[0]?.payload).toEqual({ barcode: 'SA-0001', eventId: 'ev-1', deviceId: 'pc-1', clientId: 'ev-1', staffId: 'st-1', at: HALF_PAST_MIDNIGHT_IST });
    expect(rows[1]?.payload).toEqual({
      barcode: 'SA-0001',
      confirmCheckout: true,
      eventId: 'ev-3',
      deviceId: 'pc-1',
      clientId: 'ev-3',
      staffId: 'st-1',
      at: '2026-12-15T01:15:00.000Z',
    });
  });

  it('answers a scan sent again with its event identifier as it did the first time', async () => {
    const first = await scan('SA-0001', { eventId: 'ev-1' });
    expect(await scan('SA-0001', { eventId: 'ev-1' })).toEqual(first);
    expect(await device.outbox()).toHaveLength(1);
  });

  it('reuses the day row the device already has for the member', async () => {
    await device.seed('attendance', [{ id: 'att-9', staffId: 'st-3', date: '2026-12-15T00:00:00.000Z', status: 'ABSENT', checkInAt: null }]);
    await device.seed('attendance', [{ id: 'att-8', staffId: 'st-3', date: '2026-12-14', checkInAt: '2026-12-14T04:00:00.000Z', checkOutAt: '2026-12-14T12:00:00.000Z' }]);
    expect(await scan('SA-0003')).toMatchObject({ action: 'CHECKED_IN', attendanceId: 'att-9' });
  });

  it('starts a synchronisation that keeps to the spacing between runs', async () => {
    device.online.value = true;
    await scan('SA-0001');
    expect(vi.mocked(device.engine.runSync).mock.calls).toEqual([[ORG, {}]]);
  });
});

it.each([
  // barcode, code, text
  ['', 'STAFF_NOT_RECOGNIZED', STAFF_NOT_RECOGNIZED_TEXT],
  ['8901234567890', 'INVALID_BARCODE', INVALID_BARCODE_TEXT],
  ['1234567', 'STAFF_NOT_RECOGNIZED', STAFF_NOT_RECOGNIZED_TEXT],
  ['EMP-0001', 'STAFF_NOT_RECOGNIZED', STAFF_NOT_RECOGNIZED_TEXT],
  ['SA-9999', 'STAFF_NOT_RECOGNIZED', STAFF_NOT_RECOGNIZED_TEXT],
  ['SA-0002', 'STAFF_INACTIVE', STAFF_INACTIVE_TEXT],
])('refuses %j with %s', async (barcode, code, text) => {
  await expect(scan(barcode)).rejects.toMatchObject({ code, message: text });
  expect(await device.outbox()).toEqual([]);
});

describe('a cashier scanning at the counter', () => {
  const cashier = (linkedStaffId: string | null, canMarkOthersAttendance = false) =>
    useAuthStore.setState({ role: 'CASHIER', linkedStaffId, linkedStaffAccess: { ...useAuthStore.getState().linkedStaffAccess, canMarkOthersAttendance } });

  it.each([
    // who scans, whose code, what happens
    ['a cashier with no staff profile', null, false, 'SA-0001', NOT_LINKED_TEXT],
    ['a self-scan cashier, another member', 'st-3', false, 'SA-0001', SELF_SCAN_ONLY_TEXT],
  ])('%s is refused with the cloud\'s words and nothing is queued', async (_who, linked, others, code, text) => {
    cashier(linked, others);
    await expect(scan(code)).rejects.toMatchObject({ code: 'FORBIDDEN', message: text });
    expect(await device.outbox()).toEqual([]);
  });

  it.each([
    ['a self-scan cashier, own code', 'st-3', false, 'SA-0003', 'st-3'],
    ['a cashier who may mark others', 'st-3', true, 'SA-0001', 'st-1'],
  ])('%s is checked in', async (_who, linked, others, code, staffId) => {
    cashier(linked, others);
    expect(await scan(code)).toMatchObject({ action: 'CHECKED_IN', staffId });
    expect(await device.outbox()).toHaveLength(1);
  });
});
