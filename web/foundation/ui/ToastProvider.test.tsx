import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, renderHook, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { CARRIED_TOASTS_KEY, TOAST_DURATION_MS, ToastProvider, useToast } from './ToastProvider';

afterEach(() => {
  cleanup();
  sessionStorage.clear();
  vi.useRealTimers();
});

const wrapper = ({ children }: { children: ReactNode }) => <ToastProvider>{children}</ToastProvider>;

describe('toasts', () => {
  it('refuses to work outside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useToast())).toThrow('useToast must be used within ToastProvider');
  });

  it('shows a toast and removes it after 4 s', () => {
    vi.useFakeTimers();
    const { result } = renderHook(() => useToast(), { wrapper });
    act(() => {
      result.current.toast({ title: 'Saved', description: 'Bill #12 stored', variant: 'success' });
    });
    expect(screen.getByRole('status').textContent).toContain('Bill #12 stored');
    act(() => vi.advanceTimersByTime(TOAST_DURATION_MS - 1));
    expect(screen.queryByText('Saved')).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByText('Saved')).toBeNull();
  });

  it('announces a destructive toast as an alert, gives each toast its own id and lets it be closed', () => {
    const { result } = renderHook(() => useToast(), { wrapper });
    let ids: string[] = [];
    act(() => {
      ids = [result.current.toast({ title: 'Local shop data error', variant: 'destructive' }), result.current.toast({ title: 'Second' })];
    });
    expect(new Set(ids).size).toBe(2);
    expect(screen.getByRole('alert').textContent).toContain('Local shop data error');
    fireEvent.click(screen.getAllByRole('button', { name: 'Close' })[0]!);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(result.current.toasts.map((t) => t.title)).toEqual(['Second']);
  });

  it('carries the texts on screen to the next page for the rest of their time, and only once', () => {
    vi.useFakeTimers();
    const first = renderHook(() => useToast(), { wrapper });
    act(() => {
      first.result.current.toast({ title: 'Purchase posted', description: 'Stock and ledger updated', variant: 'success' });
      first.result.current.toast({ title: <b>Not text</b> });
    });
    act(() => vi.advanceTimersByTime(1000));
    act(() => {
      window.dispatchEvent(new Event('pagehide'));
    });
    first.unmount();
    expect(JSON.parse(sessionStorage.getItem(CARRIED_TOASTS_KEY) ?? '[]')).toEqual([
      { title: 'Purchase posted', description: 'Stock and ledger updated', variant: 'success', leftMs: TOAST_DURATION_MS - 1000 },
    ]);

    const next = renderHook(() => useToast(), { wrapper });
    act(() => vi.advanceTimersByTime(0));
    expect(screen.getByRole('status').textContent).toContain('Stock and ledger updated');
    expect(next.result.current.toasts.map((t) => t.title)).toEqual(['Purchase posted']);
    expect(sessionStorage.getItem(CARRIED_TOASTS_KEY)).toBeNull();
    act(() => vi.advanceTimersByTime(TOAST_DURATION_MS - 1000));
    expect(screen.queryByText('Purchase posted')).toBeNull();
    next.unmount();
    renderHook(() => useToast(), { wrapper });
    act(() => vi.advanceTimersByTime(0));
    expect(screen.queryByText('Purchase posted')).toBeNull();
  });
});
