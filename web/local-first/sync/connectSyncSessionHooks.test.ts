import { afterEach, describe, expect, it } from 'vitest';
import { useAuthStore } from '@/foundation/session/authStore';
import { runSessionHook, setSessionHooks } from '@/foundation/session/sessionHooks';
import { authSyncSession } from './authSyncSession';
import { connectSyncSessionHooks } from './connectSyncSessionHooks';
import { isLocalSyncHub, resetSyncHubFlags, setSyncHubShellDetection } from './syncHub';
import { getSyncSession } from './syncSession';
import { INITIAL_SYNC_STATE, useSyncStore } from './useSyncStore';

afterEach(() => {
  setSessionHooks(null);
  setSyncHubShellDetection(null);
  resetSyncHubFlags();
  useSyncStore.setState(INITIAL_SYNC_STATE);
});

describe('the session and synchronisation', () => {
  it('reads the page session store, and asks for verification of a settled unverified session', () => {
    expect(getSyncSession()).toBe(authSyncSession);
    useAuthStore.setState({ activeOrganizationId: 'org-1', initialized: true, status: 'authenticated', sessionVerified: false });
    expect(authSyncSession.getSnapshot()).toMatchObject({ activeOrganizationId: 'org-1', sessionVerified: false });
    expect(authSyncSession.requiresVerifiedSession()).toBe(true);
    useAuthStore.setState({ sessionVerified: true });
    expect(authSyncSession.requiresVerifiedSession()).toBe(false);
  });

  it('a verified session lifts the sync block; the settings decide the hub; sign-out forgets it', async () => {
    connectSyncSessionHooks();
    setSyncHubShellDetection(() => false);
    useSyncStore.setState({ sessionBlocked: true, lastError: 'Could not verify your session', connection: 'error' });
    runSessionHook('clearSyncSessionBlock');
    expect(useSyncStore.getState()).toMatchObject({ sessionBlocked: false, lastError: null, connection: 'online' });

    runSessionHook('applyLocalFirstChoice', 'org-1', { shop: { webHubLocalFirstSales: true } });
    await Promise.resolve();
    expect(isLocalSyncHub()).toBe(true);
    runSessionHook('resetLocalFirstChoice');
    expect(isLocalSyncHub()).toBe(false);
    runSessionHook('applyLocalFirstChoice', 'org-1', { shop: { webHubLocalFirstSales: false } });
    expect(isLocalSyncHub()).toBe(false);
  });
});
