// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nativeOfflineAuthPartialFromCache, readNativeDisplayCache, writeNativeDisplayCache } from './displayCache';
import {
  canUseOfflineSessionTicket,
  daysUntilOfflineSessionExpires,
  enforceNativeOfflineSessionPolicy,
  issueOfflineSessionTicket,
  offlineAccessExpiredNotice,
  readOfflineSessionTicket,
} from './offlineTicket';
import { displayCacheFixture as cache, FakeTokenShell, freshSessionWorld, leaveSessionWorld, SHOP_ORG } from './session.testkit';
import { OFFLINE_SESSION_TICKET_KEY } from './storageKeys';

const NOW = new Date('2025-03-01T09:00:00Z').getTime();
const DAY = 86_400_000;

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  freshSessionWorld();
});
afterEach(() => leaveSessionWorld());

describe('offline ticket', () => {
  it('lasts 30 days; one issued 30 days and 1 ms ago is expired and takes the display cache with it', () => {
    issueOfflineSessionTicket('user-1');
    writeNativeDisplayCache(cache());
    vi.setSystemTime(NOW + 30 * DAY - 1);
    expect(enforceNativeOfflineSessionPolicy()).toBe('valid');
    expect(canUseOfflineSessionTicket()).toBe(true);

    vi.setSystemTime(NOW + 30 * DAY + 1);
    expect(readOfflineSessionTicket()).toBeNull();
    expect(offlineAccessExpiredNotice()).toBe('Your 30-day offline access expired. Connect to the internet to sign in.');
    expect(localStorage.getItem(OFFLINE_SESSION_TICKET_KEY)).toBeNull();
    expect(readNativeDisplayCache()).toBeNull();
    // Once removed there is nothing left to expire.
    expect(enforceNativeOfflineSessionPolicy()).toBe('none');
  });

  it.each([
    ['just issued', 0, 30],
    ['half a day later', DAY / 2, 30],
    ['29 days and 1 ms later', 29 * DAY + 1, 1],
    ['when due', 30 * DAY, 0],
    ['a week after expiry', 37 * DAY, 0],
  ])('counts the days left %s', (_name, later, days) => {
    issueOfflineSessionTicket('user-1');
    vi.setSystemTime(NOW + later);
    expect(daysUntilOfflineSessionExpires()).toBe(days);
  });

  it.each([
    ['no user', { verifiedAt: '2025-03-01T09:00:00Z', expiresAt: '2025-03-31T09:00:00Z' }],
    ['no expiry', { userId: 'user-1', verifiedAt: '2025-03-01T09:00:00Z' }],
    ['an expiry that is no date', { userId: 'user-1', expiresAt: 'soon' }],
  ])('counts a ticket with %s as none', (_name, stored) => {
    localStorage.setItem(OFFLINE_SESSION_TICKET_KEY, JSON.stringify(stored));
    expect(readOfflineSessionTicket()).toBeNull();
    expect(daysUntilOfflineSessionExpires()).toBeNull();
    expect(enforceNativeOfflineSessionPolicy()).toBe('none');
  });

  it('is usable only inside a native shell with a cache that names an organisation', () => {
    issueOfflineSessionTicket('user-1');
    expect(canUseOfflineSessionTicket()).toBe(false);
    writeNativeDisplayCache(cache({ activeOrganizationId: null }));
    expect(canUseOfflineSessionTicket()).toBe(false);
    writeNativeDisplayCache(cache());
    expect(canUseOfflineSessionTicket()).toBe(true);
    FakeTokenShell.uninstall();
    expect(canUseOfflineSessionTicket()).toBe(false);
    expect(enforceNativeOfflineSessionPolicy()).toBe('none');
  });
});

describe('display cache', () => {
  it('opens the cached organisation as usable but unverified state', () => {
    issueOfflineSessionTicket('user-1');
    writeNativeDisplayCache(cache());
    expect(nativeOfflineAuthPartialFromCache()).toMatchObject({
      user: { id: '', name: 'Rajesh Sharma', email: 'owner@example.test', organizationMembers: [] },
      activeOrganizationId: SHOP_ORG,
      enabledModules: { shop_sales: true },
      linkedStaffAccess: expect.objectContaining({ canBill: false }),
      status: 'authenticated',
      initialized: true,
      sessionVerified: false,
    });
  });

  it('counts a record without its time stamp as none, and is never read outside a native shell', () => {
    writeNativeDisplayCache(cache({ cachedAt: '' }));
    expect(readNativeDisplayCache()).toBeNull();
    writeNativeDisplayCache(cache());
    expect(readNativeDisplayCache()?.activeOrganizationName).toBe('Sharma Stores');
    FakeTokenShell.uninstall();
    expect(readNativeDisplayCache()).toBeNull();
  });
});
