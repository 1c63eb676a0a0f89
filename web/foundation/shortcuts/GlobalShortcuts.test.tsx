import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { GlobalShortcuts } from './GlobalShortcuts';
import { DEFAULT_SHORTCUT_PREFERENCES, useShortcutPreferencesStore } from './shortcutPreferences';
import { ShortcutsDialog } from './ShortcutsDialog';
import { useShortcutsDialogStore } from './shortcutsDialogStore';
import { ShortcutsReference } from './ShortcutsReference';

const push = vi.fn();
vi.mock('next/navigation', () => ({
  useRouter: () => ({ push, replace: vi.fn() }),
  usePathname: () => '/dashboard',
}));

beforeEach(() => {
  push.mockReset();
  localStorage.clear();
  useShortcutPreferencesStore.setState({ ...DEFAULT_SHORTCUT_PREFERENCES, recordingId: null });
  useShortcutsDialogStore.setState({ open: false });
});
afterEach(() => vi.useRealTimers());

describe('GlobalShortcuts in a page', () => {
  it('? opens the cheat sheet with the shop shortcuts', () => {
    render(
      <>
        <GlobalShortcuts isShop />
        <ShortcutsDialog isShop />
      </>,
    );
    fireEvent.keyDown(window, { key: '?', shiftKey: true });
    expect(screen.getByRole('dialog', { name: 'Keyboard shortcuts' })).toBeTruthy();
    expect(screen.getByText('Pay · Cash · print')).toBeTruthy();
  });

  it('shows the overlay for G and opens the branch-scoped target', () => {
    vi.useFakeTimers();
    const navigate = vi.fn();
    render(<GlobalShortcuts isShop navigate={navigate} />);
    fireEvent.keyDown(window, { key: 'g' });
    const overlay = screen.getByTestId('shortcut-sequence-overlay');
    expect(overlay.textContent).toContain('Go to…');
    expect(overlay.textContent).toContain('New bill');
    fireEvent.keyDown(window, { key: 'b' });
    expect(navigate).toHaveBeenCalledWith('/shop/b/_/invoices/new');
    expect(screen.queryByTestId('shortcut-sequence-overlay')).toBeNull();
  });

  it('the overlay leaves after 2 s', () => {
    vi.useFakeTimers();
    render(<GlobalShortcuts isShop={false} />);
    fireEvent.keyDown(window, { key: 'g' });
    expect(screen.getByTestId('shortcut-sequence-overlay').textContent).not.toContain('New bill');
    act(() => vi.advanceTimersByTime(2000));
    expect(screen.queryByTestId('shortcut-sequence-overlay')).toBeNull();
  });

  it('with shortcuts off, ? in a page opens nothing', () => {
    useShortcutPreferencesStore.setState({ enabled: false });
    render(
      <>
        <GlobalShortcuts isShop />
        <ShortcutsDialog isShop />
      </>,
    );
    fireEvent.keyDown(window, { key: '?' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('ShortcutsReference', () => {
  it('names the cashier keys as the user has them', () => {
    useShortcutPreferencesStore.setState({ customKeys: { pay_cash: ['F12'] } });
    render(<ShortcutsReference isShop />);
    expect(screen.getByTestId('shortcuts-tip').textContent).toBe(
      'Tip for cashiers Press G then a letter to jump anywhere · F2 scan · F12 cash · F10 UPI',
    );
  });

  it('outside a shop the tip has no billing keys, and the billing groups are absent', () => {
    render(<ShortcutsReference />);
    expect(screen.getByTestId('shortcuts-tip').textContent).toBe('Tip for cashiers Press G then a letter to jump anywhere');
    expect(screen.queryByText('Billing & invoices')).toBeNull();
  });

  it('says when shortcuts are off', () => {
    useShortcutPreferencesStore.setState({ enabled: false });
    render(<ShortcutsReference isShop />);
    expect(screen.getByTestId('shortcuts-tip').textContent).toBe('Keyboard shortcuts are turned off. Turn them on in Settings');
  });
});
