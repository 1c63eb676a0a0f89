// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { useDebouncedValue } from './useDebouncedValue';

describe('useDebouncedValue', () => {
  afterEach(() => vi.useRealTimers());

  it('settles only after the value stays unchanged for the delay', () => {
    vi.useFakeTimers();
    const { result, rerender } = renderHook(({ value, ms }) => useDebouncedValue(value, ms), {
      initialProps: { value: 'a', ms: undefined as number | undefined },
    });
    rerender({ value: 'ab', ms: undefined });
    act(() => vi.advanceTimersByTime(299));
    expect(result.current).toBe('a');
    rerender({ value: 'abc', ms: undefined });
    act(() => vi.advanceTimersByTime(299));
    expect(result.current).toBe('a');
    act(() => vi.advanceTimersByTime(1));
    expect(result.current).toBe('abc');
  });

  it('uses the delay it is given', () => {
    vi.useFakeTimers();
    const { result, rerender } = renderHook(({ value }) => useDebouncedValue(value, 1000), { initialProps: { value: 1 } });
    rerender({ value: 2 });
    act(() => vi.advanceTimersByTime(999));
    expect(result.current).toBe(1);
    act(() => vi.advanceTimersByTime(1));
    expect(result.current).toBe(2);
  });
});
