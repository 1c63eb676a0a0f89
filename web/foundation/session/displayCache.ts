/**
 * The display cache: what the pages need to show the last organisation before (or without) a
 * network answer. Kept only inside a native shell, and only names and switches, never a token.
 */
import { BRANCH_ALL, getActiveBranchCode, getActiveBranchId, setActiveBranchId } from '../api/activeBranch';
import { readOfflineSessionTicket } from './offlineTicket';
import { inNativeShell } from './sessionRuntime';
import { DEFAULT_TIMEZONE, type AuthSessionState } from './sessionTypes';
import { readStaffAccessFlags, type StaffAccess } from './staffAccess';
import { NATIVE_DISPLAY_CACHE_KEY } from './storageKeys';
import { readJsonObject, removeKey, writeJson } from './webStorage';

export interface NativeDisplayCache {
  userName: string | null;
  userEmail: string | null;
  activeOrganizationId: string | null;
  activeOrganizationName: string | null;
  activeBusinessType: string | null;
  activeShopSector: string | null;
  activeOrgSettings: unknown;
  timezone: string | null;
  enableStaff: boolean;
  enabledModules: Record<string, unknown>;
  role: string | null;
  linkedStaffId: string | null;
  linkedStaffName: string | null;
  linkedStaffAccess: StaffAccess | null;
  linkedStaffCanViewAttendance: boolean;
  isPlatformAdmin: boolean;
  /** The active branch unless it is every branch. */
  defaultBranchId: string | null;
  defaultBranchCode: string | null;
  /** ISO 8601. */
  cachedAt: string;
}

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);

function modules(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

export function readNativeDisplayCache(): NativeDisplayCache | null {
  if (!inNativeShell()) return null;
  const stored = readJsonObject('local', NATIVE_DISPLAY_CACHE_KEY);
  const cachedAt = text(stored?.cachedAt);
  if (!stored || !cachedAt) return null;
  return {
    userName: text(stored.userName),
    userEmail: text(stored.userEmail),
    activeOrganizationId: text(stored.activeOrganizationId) || null,
    activeOrganizationName: text(stored.activeOrganizationName),
    activeBusinessType: text(stored.activeBusinessType),
    activeShopSector: text(stored.activeShopSector),
    activeOrgSettings: stored.activeOrgSettings ?? null,
    timezone: text(stored.timezone),
    enableStaff: stored.enableStaff === true,
    enabledModules: modules(stored.enabledModules),
    role: text(stored.role),
    linkedStaffId: text(stored.linkedStaffId),
    linkedStaffName: text(stored.linkedStaffName),
    linkedStaffAccess: stored.linkedStaffAccess == null ? null : readStaffAccessFlags(stored.linkedStaffAccess),
    linkedStaffCanViewAttendance: stored.linkedStaffCanViewAttendance === true,
    isPlatformAdmin: stored.isPlatformAdmin === true,
    defaultBranchId: text(stored.defaultBranchId) || null,
    defaultBranchCode: text(stored.defaultBranchCode) || null,
    cachedAt,
  };
}

export function writeNativeDisplayCache(record: NativeDisplayCache): void {
  if (!inNativeShell()) return;
  writeJson('local', NATIVE_DISPLAY_CACHE_KEY, record);
}

export function clearNativeDisplayCache(): void {
  removeKey('local', NATIVE_DISPLAY_CACHE_KEY);
}

/** The cache of the store's current state (with the active branch), stamped now. */
export function displayCacheFromState(state: AuthSessionState): NativeDisplayCache {
  const branchId = getActiveBranchId();
  return {
    userName: state.user?.name ?? null,
    userEmail: state.user?.email ?? null,
    activeOrganizationId: state.activeOrganizationId,
    activeOrganizationName: state.activeOrganizationName,
    activeBusinessType: state.activeBusinessType,
    activeShopSector: state.activeShopSector,
    activeOrgSettings: state.activeOrgSettings,
    timezone: state.timezone,
    enableStaff: state.enableStaff,
    enabledModules: state.enabledModules,
    role: state.role,
    linkedStaffId: state.linkedStaffId,
    linkedStaffName: state.linkedStaffName,
    linkedStaffAccess: state.linkedStaffAccess,
    linkedStaffCanViewAttendance: state.linkedStaffCanViewAttendance,
    isPlatformAdmin: state.isPlatformAdmin,
    defaultBranchId: branchId && branchId !== BRANCH_ALL ? branchId : null,
    defaultBranchCode: getActiveBranchCode(),
    cachedAt: new Date().toISOString(),
  };
}

/**
 * The cache as store state: a user without identifier or memberships, the cached organisation,
 * usable ("authenticated") but never verified: only the cloud can verify a session.
 */
export function displayCacheToAuthPartial(cache: NativeDisplayCache): Partial<AuthSessionState> {
  return {
    user: {
      id: '',
      name: cache.userName,
      email: cache.userEmail,
      phone: null,
      isPlatformAdmin: cache.isPlatformAdmin,
      organizationMembers: [],
    },
    activeOrganizationId: cache.activeOrganizationId,
    activeOrganizationName: cache.activeOrganizationName,
    activeBusinessType: cache.activeBusinessType,
    activeShopSector: cache.activeShopSector,
    activeOrgSettings: cache.activeOrgSettings,
    timezone: cache.timezone || DEFAULT_TIMEZONE,
    enableStaff: cache.enableStaff,
    enabledModules: cache.enabledModules,
    role: cache.role,
    linkedStaffId: cache.linkedStaffId,
    linkedStaffName: cache.linkedStaffName,
    linkedStaffAccess: cache.linkedStaffAccess ?? readStaffAccessFlags(null),
    linkedStaffCanViewAttendance: cache.linkedStaffCanViewAttendance,
    isPlatformAdmin: cache.isPlatformAdmin,
    sessionVerified: false,
    status: 'authenticated',
    initialized: true,
    error: null,
  };
}

/**
 * Inside a native shell with an unexpired ticket and a cache that names an active organisation:
 * the cached state to open the organisation with. It stays unverified until the cloud answers.
 */
export function nativeOfflineAuthPartialFromCache(): Partial<AuthSessionState> | null {
  if (!inNativeShell() || !readOfflineSessionTicket()) return null;
  const cache = readNativeDisplayCache();
  if (!cache?.activeOrganizationId) return null;
  return displayCacheToAuthPartial(cache);
}

/** Leaves no organisation-specific state behind: no active branch and no display cache. */
export function clearOrgClientState(): void {
  setActiveBranchId(null);
  clearNativeDisplayCache();
}
