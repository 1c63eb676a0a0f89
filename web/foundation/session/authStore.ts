/**
 * The session store: who is signed in, the active organisation as the pages see it, and how sure
 * we are of it (`sessionVerified` only once the cloud confirmed the session in this page's life).
 */
import { create } from 'zustand';
import { setActiveBranchId } from '../api/activeBranch';
import { getActiveOrganizationId, setActiveOrganizationId } from '../api/activeOrganization';
import { runBootstrap } from './bootstrap';
import { clearNativeDisplayCache, clearOrgClientState, displayCacheFromState, writeNativeDisplayCache } from './displayCache';
import { clearNativeAuthHandoff } from './handoffFlags';
import { clearNativeTokens } from './nativeTokens';
import { clearOfflineSessionTicket } from './offlineTicket';
import { forgetSessionPageState } from './forgetSessionPageState';
import { endSessionEpoch } from './sessionEpoch';
import { runSessionHook } from './sessionHooks';
import { inNativeShell } from './sessionRuntime';
import { DEFAULT_BUSINESS_TYPE, DEFAULT_TIMEZONE, type AuthSessionState, type SessionUser } from './sessionTypes';
import { defaultStaffAccess, readStaffAccessFlags, type StaffAccess } from './staffAccess';
import { cancelSessionWarmUps, scheduleSessionWarmUp } from './warmUp';

export interface AuthStoreActions {
  /** Starts the session once per call site; a call while one runs joins it. */
  bootstrap(): Promise<void>;
  setActiveOrg(
    id: string,
    name: string | null,
    role: string | null,
    businessType?: string,
    shopSector?: string | null,
    enableStaff?: boolean,
    enabledModules?: Record<string, unknown>,
    timezone?: string,
    linkedStaffId?: string | null,
    linkedStaffName?: string | null,
    orgSettings?: unknown,
    linkedStaffAccess?: Partial<StaffAccess> | null,
  ): void;
  updateUser(partial: Partial<SessionUser>): void;
  mergeActiveOrgShopSettings(partial: Record<string, unknown>): void;
  markAuthenticating(): void;
  failAuthenticating(message: string): void;
  cancelAuthenticating(): void;
  /** Ends the session on this device; the answer settles once the token file is cleared. */
  logout(): Promise<void>;
}

export type AuthStore = AuthSessionState & AuthStoreActions;

export function emptyAuthState(): AuthSessionState {
  return {
    user: null,
    activeOrganizationId: null,
    activeOrganizationName: null,
    activeBusinessType: null,
    activeShopSector: null,
    activeOrgSettings: null,
    timezone: DEFAULT_TIMEZONE,
    enableStaff: false,
    enabledModules: {},
    role: null,
    linkedStaffId: null,
    linkedStaffName: null,
    linkedStaffAccess: defaultStaffAccess(),
    linkedStaffCanViewAttendance: false,
    isPlatformAdmin: false,
    sessionVerified: false,
    status: 'idle',
    error: null,
    initialized: false,
  };
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Keeps the display cache in step with the signed-in state (inside a native shell only). */
export function persistDisplayCache(state: AuthSessionState): void {
  if (!inNativeShell() || !state.activeOrganizationId || state.status !== 'authenticated') return;
  writeNativeDisplayCache(displayCacheFromState(state));
}

export const useAuthStore = create<AuthStore>()((set, get) => ({
  ...emptyAuthState(),

  bootstrap: () => runBootstrap(),

  setActiveOrg(
    id,
    name,
    role,
    businessType = DEFAULT_BUSINESS_TYPE,
    shopSector = null,
    enableStaff = false,
    enabledModules = {},
    timezone = DEFAULT_TIMEZONE,
    linkedStaffId = null,
    linkedStaffName = null,
    orgSettings = null,
    linkedStaffAccess = null,
  ) {
    const access = readStaffAccessFlags(linkedStaffAccess);
    // Another organisation: its predecessor's branch and display cache must not carry over.
    if (get().activeOrganizationId !== id || getActiveOrganizationId() !== id) clearOrgClientState();
    setActiveOrganizationId(id);
    set({
      activeOrganizationId: id,
      activeOrganizationName: name,
      role,
      activeBusinessType: businessType,
      activeShopSector: shopSector,
      enableStaff,
      enabledModules,
      timezone,
      linkedStaffId,
      linkedStaffName,
      activeOrgSettings: orgSettings,
      linkedStaffAccess: access,
      linkedStaffCanViewAttendance: access.canViewOwnAttendance,
    });
    persistDisplayCache(get());
    scheduleSessionWarmUp(id);
  },

  updateUser(partial) {
    const user = get().user;
    if (!user) return;
    set({ user: { ...user, ...partial } });
    persistDisplayCache(get());
  },

  mergeActiveOrgShopSettings(partial) {
    const settings = isPlainObject(get().activeOrgSettings) ? (get().activeOrgSettings as Record<string, unknown>) : {};
    const shop = isPlainObject(settings.shop) ? settings.shop : {};
    set({ activeOrgSettings: { ...settings, shop: { ...shop, ...partial } } });
    persistDisplayCache(get());
  },

  markAuthenticating() {
    set({ status: 'authenticating', error: null });
  },

  failAuthenticating(message) {
    const { status } = get();
    if (status !== 'authenticating' && status !== 'loading') return;
    set({ status: 'unauthenticated', error: message, initialized: true });
  },

  cancelAuthenticating() {
    if (get().status !== 'authenticating') return;
    set({ status: 'unauthenticated', error: null });
  },

  logout() {
    endSessionEpoch();
    clearNativeAuthHandoff();
    setActiveBranchId(null);
    clearOfflineSessionTicket();
    clearNativeDisplayCache();
    cancelSessionWarmUps();
    runSessionHook('resetLocalFirstChoice');
    forgetSessionPageState();
    const cleared = clearNativeTokens();
    setActiveOrganizationId(null);
    set({ ...emptyAuthState(), status: 'unauthenticated', initialized: true });
    return cleared;
  },
}));
