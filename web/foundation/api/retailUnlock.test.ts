// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { clearDevModeUnlock, DEV_MODE_EVENT, emitDevModeChange, readDevModeUnlock, storeDevModeUnlock } from './retailUnlock';

afterEach(() => {
  vi.useRealTimers();
  clearDevModeUnlock('org-1');
});

describe('retail unlock', () => {
  it('lives in page memory only', () => {
    storeDevModeUnlock('org-1', '4321');
    expect(readDevModeUnlock('org-1')).toBe('4321');
    expect(JSON.stringify({ ...localStorage, ...sessionStorage })).not.toContain('4321');
    clearDevModeUnlock('org-1');
    expect(readDevModeUnlock('org-1')).toBeNull();
  });

  it('is forgotten once expired, even if the clock is turned back', () => {
    vi.useFakeTimers();
    storeDevModeUnlock('org-1', '4321');
    vi.advanceTimersByTime(8 * 60 * 60 * 1000);
    expect(readDevModeUnlock('org-1')).toBeNull();
    vi.setSystemTime(Date.now() - 60_000);
    expect(readDevModeUnlock('org-1')).toBeNull();
  });

  it('tells the retail pages to look again', () => {
    const seen = vi.fn();
    window.addEventListener(DEV_MODE_EVENT, seen);
    emitDevModeChange();
    window.removeEventListener(DEV_MODE_EVENT, seen);
    expect(seen).toHaveBeenCalledOnce();
  });
});
