/**
 * The offline session ticket: proof that the cloud confirmed this user recently, so that the
 * desktop can open the last organisation while the network is down. It holds no secret, only who
 * and until when; every verified start renews it.
 */
import { inNativeShell } from './sessionRuntime';
import { readNativeDisplayCache, clearNativeDisplayCache } from './displayCache';
import { NATIVE_OFFLINE_EXPIRED_KEY, OFFLINE_SESSION_TICKET_KEY } from './storageKeys';
import { readJsonObject, readText, removeKey, writeJson, writeText } from './webStorage';

export interface OfflineSessionTicket {
  userId: string;
  /** ISO 8601. */
  verifiedAt: string;
  /** ISO 8601. */
  expiresAt: string;
}

export const OFFLINE_TICKET_DAYS = 30;
const DAY_MS = 86_400_000;

export const OFFLINE_ACCESS_EXPIRED_TEXT = 'Your 30-day offline access expired. Connect to the internet to sign in.';

export function issueOfflineSessionTicket(userId: string, days = OFFLINE_TICKET_DAYS): OfflineSessionTicket {
  const now = Date.now();
  const ticket = {
    userId,
    verifiedAt: new Date(now).toISOString(),
    expiresAt: new Date(now + days * DAY_MS).toISOString(),
  };
  writeJson('local', OFFLINE_SESSION_TICKET_KEY, ticket);
  return ticket;
}

/** The stored ticket whether expired or not; one without user or expiry, or unparsable, is none. */
function readStoredTicket(): (OfflineSessionTicket & { expiresAtMs: number }) | null {
  const stored = readJsonObject('local', OFFLINE_SESSION_TICKET_KEY);
  if (!stored) return null;
  const { userId, verifiedAt, expiresAt } = stored;
  if (typeof userId !== 'string' || userId === '' || typeof expiresAt !== 'string') return null;
  const expiresAtMs = Date.parse(expiresAt);
  if (Number.isNaN(expiresAtMs)) return null;
  return { userId, verifiedAt: typeof verifiedAt === 'string' ? verifiedAt : '', expiresAt, expiresAtMs };
}

/** The unexpired ticket, or null. */
export function readOfflineSessionTicket(): OfflineSessionTicket | null {
  const ticket = readStoredTicket();
  if (!ticket || ticket.expiresAtMs <= Date.now()) return null;
  return { userId: ticket.userId, verifiedAt: ticket.verifiedAt, expiresAt: ticket.expiresAt };
}

export function clearOfflineSessionTicket(): void {
  removeKey('local', OFFLINE_SESSION_TICKET_KEY);
}

/** Inside a native shell, an unexpired ticket and a display cache that names an active organisation. */
export function canUseOfflineSessionTicket(): boolean {
  if (!inNativeShell() || !readOfflineSessionTicket()) return false;
  return Boolean(readNativeDisplayCache()?.activeOrganizationId);
}

export const allowsNativeOfflineAppAccess = canUseOfflineSessionTicket;

/** Null without a ticket, 0 when due, else the remaining time in whole days rounded up. */
export function daysUntilOfflineSessionExpires(): number | null {
  const ticket = readStoredTicket();
  if (!ticket) return null;
  const left = ticket.expiresAtMs - Date.now();
  return left <= 0 ? 0 : Math.ceil(left / DAY_MS);
}

export type OfflineSessionPolicy = 'none' | 'expired' | 'valid';

/** An expired ticket takes the display cache with it, so nothing of the last session opens offline. */
export function enforceNativeOfflineSessionPolicy(): OfflineSessionPolicy {
  if (!inNativeShell()) return 'none';
  const ticket = readStoredTicket();
  if (!ticket) return 'none';
  if (ticket.expiresAtMs > Date.now()) return 'valid';
  clearOfflineSessionTicket();
  clearNativeDisplayCache();
  // The ticket is gone now; the sign-in page must still be able to tell the person why.
  writeText('session', NATIVE_OFFLINE_EXPIRED_KEY, '1');
  return 'expired';
}

/** The sign-in page's warning when the offline policy has just ended an expired ticket, else null. */
export function offlineAccessExpiredNotice(): string | null {
  const expired = enforceNativeOfflineSessionPolicy() === 'expired' || readText('session', NATIVE_OFFLINE_EXPIRED_KEY) === '1';
  removeKey('session', NATIVE_OFFLINE_EXPIRED_KEY);
  return expired ? OFFLINE_ACCESS_EXPIRED_TEXT : null;
}

/** A refusal with 401 ends the shell's session exactly when a token was held. */
export function shouldClearNativeSessionOn401({ hadAccessToken }: { hadAccessToken: boolean }): boolean {
  return hadAccessToken;
}
