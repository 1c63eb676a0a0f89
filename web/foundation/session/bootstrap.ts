/**
 * Starting the session: ask the cloud who is signed in and which organisations they have, choose
 * the active one, and remember enough to open it offline next time. Without a network inside the
 * shell the last organisation opens from the display cache while the offline ticket lasts.
 */
import { setActiveBranchCode, setActiveBranchId } from '../api/activeBranch';
import { getActiveOrganizationId, setActiveOrganizationId } from '../api/activeOrganization';
import { apiFetch } from '../api/apiFetch';
import { isApiClientError } from '../api/ApiClientError';
import { isNetworkFailure } from '../api/isNetworkFailure';
import { waitForNativeAccessToken } from './accessToken';
import { emptyAuthState, persistDisplayCache, useAuthStore } from './authStore';
import {
  clearNativeDisplayCache,
  displayCacheToAuthPartial,
  nativeOfflineAuthPartialFromCache,
  readNativeDisplayCache,
  type NativeDisplayCache,
} from './displayCache';
import { forgetSessionPageState } from './forgetSessionPageState';
import { isGenericGreetingName } from './greeting';
import { clearNativeAuthHandoff } from './handoffFlags';
import { clearNativeTokens } from './nativeTokens';
import {
  canUseOfflineSessionTicket,
  clearOfflineSessionTicket,
  issueOfflineSessionTicket,
  readOfflineSessionTicket,
} from './offlineTicket';
import { currentSessionEpoch, endSessionEpoch } from './sessionEpoch';
import { runSessionHook } from './sessionHooks';
import { watchNetworkForSessionCheck } from './sessionReadiness';
import { inNativeShell, wait } from './sessionRuntime';
import {
  DEFAULT_BUSINESS_TYPE,
  DEFAULT_TIMEZONE,
  organizationListFromMemberships,
  readOrganizationList,
  readSessionUser,
  type AuthSessionState,
  type OrganizationList,
  type SessionUser,
} from './sessionTypes';
import { readStaffAccessFlags } from './staffAccess';
import { webSessionSignOut } from './webSessionClient';
import { scheduleSessionWarmUp } from './warmUp';

/** How long a start inside the shell waits for the token file to hold a token. */
export const BOOTSTRAP_TOKEN_WAIT_MS = 2_800;
export const ORGANIZATION_LIST_TIMEOUT_MS = 20_000;
/** Pauses after the first and the second failed organisation list. */
export const ORGANIZATION_LIST_RETRY_GAPS_MS = [400, 800] as const;

export const OFFLINE_SESSION_ERROR_TEXT = 'Could not refresh your session. Some actions are paused until you reconnect.';
export const REFRESH_SESSION_ERROR_TEXT = 'Could not refresh your session. Check your connection and try again.';
export const LOAD_SESSION_ERROR_TEXT = 'Could not load your session. Refresh and try again.';

let running: Promise<void> | null = null;

export function isAuthBootstrapInFlight(): boolean {
  return running !== null;
}

/** Settles when the running bootstrap (if any) has finished. */
export function bootstrapSettled(): Promise<void> {
  return (running ?? Promise.resolve()).catch(() => undefined);
}

/** Single-flight: a call while a bootstrap runs gets the running one. */
export function runBootstrap(): Promise<void> {
  if (running) return running;
  const run = bootstrapOnce().finally(() => {
    if (running === run) running = null;
  });
  running = run;
  return run;
}

const set = (partial: Partial<AuthSessionState>) => useAuthStore.setState(partial);
const get = () => useAuthStore.getState();

async function loadOrganizationList(user: SessionUser, hadToken: boolean): Promise<OrganizationList> {
  let lastError: unknown;
  for (let attempt = 0; attempt <= ORGANIZATION_LIST_RETRY_GAPS_MS.length; attempt += 1) {
    if (attempt > 0) await wait(ORGANIZATION_LIST_RETRY_GAPS_MS[attempt - 1]!);
    try {
      return readOrganizationList(await apiFetch('/api/v1/organizations/list', { timeoutMs: ORGANIZATION_LIST_TIMEOUT_MS }));
    } catch (error) {
      lastError = error;
    }
  }
  // With a token the memberships of "/me" are enough to work on; a browser has nothing else to go by.
  if (!hadToken) throw lastError;
  return organizationListFromMemberships(user);
}

function chooseOrganization(user: SessionUser, list: OrganizationList): string | null {
  const memberOf = new Set([...user.organizationMembers.map((m) => m.organizationId), ...list.organizations.map((o) => o.id)]);
  const stored = getActiveOrganizationId();
  if (stored && memberOf.has(stored)) return stored;
  if (list.activeOrganizationId && memberOf.has(list.activeOrganizationId)) return list.activeOrganizationId;
  return user.organizationMembers[0]?.organizationId ?? list.organizations[0]?.id ?? null;
}

function applyVerifiedSession(user: SessionUser, list: OrganizationList, cache: NativeDisplayCache | null): void {
  const orgId = chooseOrganization(user, list);

  if (cache && cache.activeOrganizationId !== orgId) clearNativeDisplayCache();
  else if (cache && inNativeShell() && get().status === 'loading' && !isGenericGreetingName(cache.userName, cache.role)) {
    set({ ...displayCacheToAuthPartial(cache), status: 'loading' });
  }

  const entry = list.organizations.find((o) => o.id === orgId) ?? null;
  const membership = user.organizationMembers.find((m) => m.organizationId === orgId) ?? null;
  const org = membership?.organization ?? null;
  const access = readStaffAccessFlags(entry?.linkedStaff?.access);
  setActiveOrganizationId(orgId);
  set({
    user,
    activeOrganizationId: orgId,
    activeOrganizationName: entry?.name ?? org?.name ?? null,
    activeBusinessType: orgId ? (entry?.businessType ?? org?.businessType ?? DEFAULT_BUSINESS_TYPE) : null,
    activeShopSector: entry?.shopSector ?? org?.shopSector ?? null,
    enableStaff: entry?.enableStaff ?? org?.enableStaff ?? false,
    enabledModules: entry?.enabledModules ?? org?.enabledModules ?? {},
    activeOrgSettings: entry?.orgSettings ?? org?.orgSettings ?? null,
    timezone: entry?.timezone ?? org?.timezone ?? DEFAULT_TIMEZONE,
    role: entry?.role ?? membership?.role ?? null,
    linkedStaffId: entry?.linkedStaff?.id ?? null,
    linkedStaffName: entry?.linkedStaff?.name ?? null,
    linkedStaffAccess: access,
    linkedStaffCanViewAttendance: access.canViewOwnAttendance,
    isPlatformAdmin: user.isPlatformAdmin,
    status: 'authenticated',
    sessionVerified: true,
    initialized: true,
    error: null,
  });
  clearNativeAuthHandoff();

  runSessionHook('clearSyncSessionBlock');
  if (orgId) {
    runSessionHook('applyLocalFirstChoice', orgId, get().activeOrgSettings);
    scheduleSessionWarmUp(orgId);
  }
  persistDisplayCache(get());
  issueOfflineSessionTicket(user.id);
}

/** The failure's own sentence, or null when it has none worth showing (a bare network failure). */
function failureMessage(error: unknown): string | null {
  if (!(error instanceof Error) || isNetworkFailure(error)) return null;
  return error.message.trim() === '' ? null : error.message;
}

async function endSession(code: string | undefined): Promise<void> {
  endSessionEpoch();
  if (code === 'SESSION_STALE') void webSessionSignOut({ redirect: false });
  clearNativeAuthHandoff();
  clearNativeDisplayCache();
  clearOfflineSessionTicket();
  forgetSessionPageState();
  try {
    await clearNativeTokens();
  } catch {
    // The cloud refuses the tokens anyway; the next sign-in writes a new record.
  }
  setActiveOrganizationId(null);
  set({ ...emptyAuthState(), status: 'unauthenticated', initialized: true });
}

/** Opens the cached organisation again without the cloud: usable, not verified. */
function restoreCachedOrganization(cache: NativeDisplayCache, message: string | null): void {
  const orgId = cache.activeOrganizationId;
  if (orgId) {
    setActiveOrganizationId(orgId);
    if (cache.defaultBranchId) {
      setActiveBranchId(cache.defaultBranchId);
      if (cache.defaultBranchCode) setActiveBranchCode(cache.defaultBranchCode);
    }
    runSessionHook('applyLocalFirstChoice', orgId, cache.activeOrgSettings);
    scheduleSessionWarmUp(orgId);
    runSessionHook('seedOfflineBranchConfig', orgId);
  }
  set({ ...displayCacheToAuthPartial(cache), error: message ?? OFFLINE_SESSION_ERROR_TEXT });
}

async function handleFailure(error: unknown, native: boolean, hadToken: boolean, cache: NativeDisplayCache | null) {
  const status = isApiClientError(error) ? error.status : undefined;
  if (status === 401 || status === 403) {
    // Inside the shell a refusal without a token says nothing about the session we keep offline.
    if (native && !hadToken) {
      if (cache && readOfflineSessionTicket()) set(displayCacheToAuthPartial(cache));
      else set({ status: 'unauthenticated', initialized: true, error: null });
      return;
    }
    await endSession(isApiClientError(error) ? error.code : undefined);
    return;
  }
  const message = failureMessage(error);
  if (native && cache && readOfflineSessionTicket()) {
    restoreCachedOrganization(cache, message);
  } else if (native && cache) {
    if (hadToken) set({ status: 'error', error: message ?? REFRESH_SESSION_ERROR_TEXT, initialized: true });
    else {
      clearNativeDisplayCache();
      clearOfflineSessionTicket();
      set({ status: 'unauthenticated', error: null, initialized: true });
    }
  } else {
    set({ status: 'error', error: message ?? LOAD_SESSION_ERROR_TEXT, initialized: true });
  }
}

async function bootstrapOnce(): Promise<void> {
  watchNetworkForSessionCheck();
  const epoch = currentSessionEpoch();
  const start = get();
  const settled = start.initialized && (start.status === 'authenticated' || start.status === 'error');
  const authenticating = start.status === 'authenticating';
  const native = inNativeShell();
  const cache = readNativeDisplayCache();
  const offlinePartial = nativeOfflineAuthPartialFromCache();

  let hadToken = false;
  if (native) {
    try {
      hadToken = (await waitForNativeAccessToken(BOOTSTRAP_TOKEN_WAIT_MS)) !== null;
    } catch {
      hadToken = false;
    }
  }

  if (settled || authenticating) set({ error: null });
  else if (offlinePartial && !start.initialized) set({ ...offlinePartial, status: 'loading' });
  else if (offlinePartial || (native && canUseOfflineSessionTicket())) set({ error: null });
  else set({ status: 'loading', sessionVerified: false });

  try {
    const user = readSessionUser(await apiFetch('/api/v1/auth/me'));
    if (!user) throw new Error(LOAD_SESSION_ERROR_TEXT);
    const list = await loadOrganizationList(user, hadToken);
    // Signed out while the cloud answered: the answer belongs to a session that no longer exists.
    if (epoch !== currentSessionEpoch()) return;
    applyVerifiedSession(user, list, cache);
  } catch (error) {
    if (epoch !== currentSessionEpoch()) return;
    await handleFailure(error, native, hadToken, cache);
  } finally {
    const end = get();
    if (end.initialized && end.status !== 'authenticating' && end.status !== 'loading') clearNativeAuthHandoff();
  }
}
