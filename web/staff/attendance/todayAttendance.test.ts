import { describe, expect, it } from 'vitest';
import { ApiClientError } from '@/foundation/api/ApiClientError';
import { attendanceCountsText, attendanceScanFailureText, isPendingReview, partitionTodayAttendance, photosDeletedForDay, resolveStaffDayDate } from './todayAttendance';
import { formatWorkingDuration } from './attendanceLabels';

describe('partitionTodayAttendance', () => {
  it('splits checked in, checked out and not in', () => {
    const rows = [
      { id: 'a', sessionStatus: 'OPEN' },
      { id: 'b', sessionStatus: 'COMPLETED' },
      { id: 'c', sessionStatus: 'ABSENT' },
      { id: 'd', sessionStatus: 'OPEN' },
      { id: 'e', sessionStatus: 'ABSENT' },
    ];
    const parts = partitionTodayAttendance(rows);
    expect(parts.present.map((r) => r.id)).toEqual(['a', 'b', 'd']);
    expect(parts.checkedIn.map((r) => r.id)).toEqual(['a', 'd']);
    expect(parts.checkedOut.map((r) => r.id)).toEqual(['b']);
    expect(parts.notPresent.map((r) => r.id)).toEqual(['c', 'e']);
    expect(attendanceCountsText(rows)).toBe('3 present · 2 not in');
  });
});

describe('resolveStaffDayDate', () => {
  // 19:00 UTC on 1 January is half past midnight on 2 January in India.
  const now = Date.parse('2025-01-01T19:00:00Z');
  it.each<[unknown, string]>([
    [undefined, '2025-01-02'],
    ['2025-01-03', '2025-01-02'],
    ['2025-1-5', '2025-01-02'],
    ['2025-02-30', '2025-01-02'],
    ['2024-12-31', '2024-12-31'],
    ['2025-01-02', '2025-01-02'],
  ])('%s → %s', (value, expected) => {
    expect(resolveStaffDayDate(value, 'Asia/Kolkata', now)).toBe(expected);
  });
});

describe('day board details', () => {
  it('says photos are gone only past 45 days', () => {
    expect(photosDeletedForDay('2025-01-01', '2025-02-15')).toBe(false);
    expect(photosDeletedForDay('2025-01-01', '2025-02-16')).toBe(true);
  });

  it('marks a day pending review by status or note', () => {
    expect(isPendingReview({ status: 'PENDING_REVIEW' })).toBe(true);
    expect(isPendingReview({ status: 'PRESENT', notes: 'late @pending_review' })).toBe(true);
    expect(isPendingReview({ status: 'PRESENT', notes: null })).toBe(false);
    expect(isPendingReview(null)).toBe(false);
  });

  it.each([
    [59, '59m'],
    [120, '2h'],
    [135, '2h 15m'],
  ])('a %i minute day lasts %s', (minutes, label) => {
    expect(formatWorkingDuration('2025-01-01T03:00:00Z', new Date(Date.parse('2025-01-01T03:00:00Z') + minutes * 60_000).toISOString())).toBe(label);
  });
});

describe('attendanceScanFailureText', () => {
  it.each<[string, unknown, boolean, string, RegExp]>([
    ['product barcode', new ApiClientError(400, 'INVALID_BARCODE', 'Please scan a valid staff attendance barcode.'), false, 'Staff not recognized', /SA-… code/],
    ['offline unknown code', Object.assign(new Error('Staff not recognized.'), { code: 'STAFF_NOT_RECOGNIZED' }), false, 'Staff not recognized', /not a product barcode/],
    ['left member', new ApiClientError(403, 'STAFF_INACTIVE', 'Attendance cannot be recorded.'), false, 'Staff account inactive', /cannot be recorded/],
    ['other organisation', new ApiClientError(403, 'UNAUTHORIZED_BARCODE', 'x'), false, 'Unauthorized staff barcode', /another organization/],
    ['forbidden, text replaced, self-scan user', new ApiClientError(403, 'FORBIDDEN', 'You do not have permission to do this.'), true, 'Scan not allowed', /only scan your own barcode.*“Mark others’ attendance”/],
    ['forbidden, other user', new ApiClientError(403, 'FORBIDDEN', 'You do not have permission to do this.'), false, 'Scan not allowed', /enable attendance marking/],
    ['offline self-scan refusal', new Error('Not allowed to scan: you may record your own attendance only.'), false, 'Scan not allowed', /only scan your own/],
    ['not linked', new ApiClientError(403, 'FORBIDDEN', 'Your login is not linked to a staff profile.'), true, 'Staff profile not linked', /link your login/],
    ['anything else', new Error('Already checked out today. Only an owner can change this day\'s attendance.'), false, 'Scan failed', /Already checked out today/],
    // The device's answer carries its code before the words; the person reads only the words.
    ['a closed day on this PC', Object.assign(new Error("SCAN_FAILED: Already checked out today. Only an owner can change this day's attendance."), { code: 'SCAN_FAILED' }), false, 'Scan failed', /^Already checked out today\. Only an owner can change this day's attendance\.$/],
  ])('%s', (_, error, selfScanOnly, title, description) => {
    const text = attendanceScanFailureText(error, { selfScanOnly });
    expect(text.title).toBe(title);
    expect(text.description).toMatch(description);
  });
});
