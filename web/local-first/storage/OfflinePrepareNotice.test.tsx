import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setApiRuntime } from '@/foundation/api/apiRuntime';
import { useAuthStore } from '@/foundation/session/authStore';
import { OFFLINE_SESSION_TICKET_KEY } from '@/foundation/session/storageKeys';
import { SHELL_CONSTANTS } from '@/foundation/shell/shellConstants.generated';
import { markDesktopOfflinePrepared } from './offlinePrepared';
import { OfflinePrepareNotice } from './OfflinePrepareNotice';

const ORG = 'org-1';
const BRIDGE = SHELL_CONSTANTS.bridgeGlobalNames[0];
const DAY = 86_400_000;

function ticketExpiringIn(ms: number): void {
  const now = Date.now();
  localStorage.setItem(
    OFFLINE_SESSION_TICKET_KEY,
    JSON.stringify({ userId: 'u-1', verifiedAt: new Date(now).toISOString(), expiresAt: new Date(now + ms).toISOString() }),
  );
}

beforeEach(() => {
  localStorage.clear();
  Object.defineProperty(window, BRIDGE, { value: { invoke: async () => null }, configurable: true });
  useAuthStore.setState({ activeOrganizationId: ORG, sessionVerified: true });
});

afterEach(() => {
  delete (window as unknown as Record<string, unknown>)[BRIDGE];
  setApiRuntime(null);
  useAuthStore.setState({ activeOrganizationId: null, sessionVerified: false });
});

describe('the notice above each page', () => {
  it('invites a verified user to prepare this PC, and gives way once it is prepared', () => {
    ticketExpiringIn(3 * DAY);
    render(<OfflinePrepareNotice />);
    expect(screen.getByRole('status').textContent).toBe('Prepare this PC for offline billing in Settings → Storage.');
    expect(screen.getByRole('link', { name: 'Settings → Storage' }).getAttribute('href')).toBe('/settings/storage');
    act(() => markDesktopOfflinePrepared(ORG));
    expect(screen.getByRole('status').textContent).toBe(
      'Offline access expires in 3 days. Sign in online to renew your 30-day device session.',
    );
  });

  it.each([
    [1, 'Offline access expires in 1 day. Sign in online to renew your 30-day device session.'],
    [2, 'Offline access expires in 2 days. Sign in online to renew your 30-day device session.'],
    [7, 'Offline access expires in 7 days. Sign in online to renew your 30-day device session.'],
    [8, null],
  ] as const)('with %s day(s) left says %j', (days, text) => {
    // Whole days are rounded up: a ticket a little short of n days counts as n.
    ticketExpiringIn(days * DAY - 60_000);
    markDesktopOfflinePrepared(ORG);
    const { container } = render(<OfflinePrepareNotice />);
    expect(text === null ? container.innerHTML : screen.getByRole('status').textContent).toBe(text ?? '');
  });

  it('says nothing of a due ticket, an unverified unprepared session, or outside the shell', () => {
    ticketExpiringIn(-1);
    useAuthStore.setState({ sessionVerified: false });
    const { container, rerender } = render(<OfflinePrepareNotice />);
    expect(container.innerHTML).toBe('');
    useAuthStore.setState({ sessionVerified: true });
    delete (window as unknown as Record<string, unknown>)[BRIDGE];
    rerender(<OfflinePrepareNotice />);
    expect(container.innerHTML).toBe('');
  });
});
