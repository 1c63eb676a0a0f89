import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '@/foundation/session';
import { useShopToday } from './useExpenses';

afterEach(() => {
  vi.useRealTimers();
});

describe("the shop's day for today's list", () => {
  it('moves to the next day at midnight in India, not in UTC', () => {
    vi.useFakeTimers();
    // 23:59 in India on 10 May.
    vi.setSystemTime(new Date('2026-05-10T18:29:00Z'));
    useAuthStore.setState({ timezone: 'Asia/Kolkata' });
    const { result } = renderHook(() => useShopToday());
    expect(result.current).toBe('2026-05-10');
    // 00:30 in India on 11 May is still 10 May in UTC.
    act(() => {
      vi.advanceTimersByTime(31 * 60_000);
    });
    expect(new Date().toISOString().slice(0, 10)).toBe('2026-05-10');
    expect(result.current).toBe('2026-05-11');
  });
});
