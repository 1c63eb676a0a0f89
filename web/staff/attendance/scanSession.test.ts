import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createScanSession, type ScanRequest } from './scanSession';
import type { AttendancePunchResult } from './todayAttendance';

/** A cloud that answers after 300 ms, keeping one member's day. */
function fakeCloud() {
  let state: 'none' | 'open' | 'done' = 'none';
  const seen: ScanRequest[] = [];
  const send = (request: ScanRequest) =>
    new Promise<AttendancePunchResult>((resolve, reject) => {
      seen.push(request);
      setTimeout(() => {
        const base = { staffId: 's1', staffName: 'Priya Verma' };
        if (!request.barcode.startsWith('SA-')) return reject(new Error('Staff not recognized.'));
        if (state === 'done') return reject(new Error("Already checked out today. Only an owner can change this day's attendance."));
        if (state === 'open' && !request.confirmCheckout) return resolve({ ...base, action: 'NEEDS_CHECKOUT_CONFIRM', checkInLabel: '9:00 am' });
        if (state === 'open') {
          state = 'done';
          return resolve({ ...base, action: 'CHECKED_OUT' });
        }
        state = 'open';
        resolve({ ...base, action: 'CHECKED_IN' });
      }, 300);
    });
  return { send, seen, get state() {
    return state;
  } };
}

describe('createScanSession', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('checks in, asks to confirm, cancels keeping the day open, checks out, then refuses', async () => {
    const cloud = fakeCloud();
    let n = 0;
    const session = createScanSession({ send: cloud.send, newId: () => `ev-${++n}` });

    const first = session.scan(' SA-PRIYA01 ');
    expect(await session.scan('SA-PRIYA01')).toEqual({ kind: 'ignored' }); // one request at a time
    await vi.advanceTimersByTimeAsync(300);
    expect((await first).kind).toBe('checkedIn');

    const second = session.scan('SA-PRIYA01');
    await vi.advanceTimersByTimeAsync(300);
    expect((await second).kind).toBe('needsConfirm');
    expect(await session.scan('SA-PRIYA01')).toEqual({ kind: 'ignored' }); // the wedge waits for the answer
    session.cancel();
    expect(cloud.state).toBe('open');

    const third = session.scan('SA-PRIYA01');
    await vi.advanceTimersByTimeAsync(300);
    expect((await third).kind).toBe('needsConfirm');
    const out = session.confirm();
    await vi.advanceTimersByTimeAsync(300);
    expect((await out).kind).toBe('checkedOut');

    const refused = session.scan('SA-PRIYA01');
    await vi.advanceTimersByTimeAsync(300);
    const outcome = await refused;
    expect(outcome.kind).toBe('failed');

    expect(cloud.seen.map((r) => [r.confirmCheckout, r.eventId])).toEqual([
      [false, 'ev-1'],
      [false, 'ev-2'],
      [false, 'ev-4'],
      [true, 'ev-5'],
      [false, 'ev-6'],
    ]);
    expect(await session.scan('   ')).toEqual({ kind: 'ignored' });
  });

  it('keeps the confirmation and its identifier when checking out fails, so a retry is the same event', async () => {
    const send = vi
      .fn<(r: ScanRequest) => Promise<AttendancePunchResult>>()
      .mockResolvedValueOnce({ action: 'NEEDS_CHECKOUT_CONFIRM', staffId: 's1', staffName: 'P' })
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValueOnce({ action: 'CHECKED_OUT', staffId: 's1', staffName: 'P' });
    let n = 0;
    const session = createScanSession({ send, newId: () => `ev-${++n}` });
    await session.scan('SA-X');
    expect((await session.confirm()).kind).toBe('failed');
    expect((await session.confirm()).kind).toBe('checkedOut');
    expect(send.mock.calls[1]![0].eventId).toBe(send.mock.calls[2]![0].eventId);
  });

  it('refuses before sending when the precheck says no', async () => {
    const send = vi.fn();
    const session = createScanSession({ send, newId: () => 'x', precheck: () => { throw new Error('Not allowed to scan: you may record your own attendance only.'); } });
    expect((await session.scan('SA-MEENA02')).kind).toBe('failed');
    expect(send).not.toHaveBeenCalled();
  });
});
