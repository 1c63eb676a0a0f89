/**
 * The notifications already announced in this browser session, per organisation, so that a
 * reload does not announce them again.
 */
import { readText, writeJson } from '../session/webStorage';

export const DELIVERED_NOTIFICATIONS_PREFIX = 'ts-notif-delivered:';
/** Only the most recent identifiers are kept. */
export const DELIVERED_NOTIFICATIONS_LIMIT = 200;

function keyOf(orgId: string): string {
  return `${DELIVERED_NOTIFICATIONS_PREFIX}${orgId}`;
}

/** This browser session has seen the organisation's list before. */
export function hasDeliveredNotificationRecord(orgId: string): boolean {
  return readText('session', keyOf(orgId)) !== null;
}

export function readDeliveredNotificationIds(orgId: string): string[] {
  const textValue = readText('session', keyOf(orgId));
  if (textValue === null) return [];
  try {
    const value: unknown = JSON.parse(textValue);
    return Array.isArray(value) ? value.filter((id): id is string => typeof id === 'string') : [];
  } catch {
    return [];
  }
}

/** Adds identifiers (oldest first) and keeps the last 200. */
export function rememberDeliveredNotificationIds(orgId: string, ids: readonly string[]): string[] {
  const known = readDeliveredNotificationIds(orgId).filter((id) => !ids.includes(id));
  const next = [...known, ...ids].slice(-DELIVERED_NOTIFICATIONS_LIMIT);
  writeJson('session', keyOf(orgId), next);
  return next;
}
